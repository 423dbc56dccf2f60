#pragma once

#include <QString>
#include "views/kit/RefreshControl.h"

// What the character's industry, colony and mining screens share: which of their
// three states shows, and what their refresh button reads. Plain functions, so tests
// call them without a screen.
namespace views {

// Loading only while nothing is held; once something is, the list stays through reloads.
enum class ListDisplay { Loading, Empty, List };
[[nodiscard]] ListDisplay listDisplay(bool loading, bool holdsData);

// "<shown> of <total>", both grouped.
[[nodiscard]] QString countsText(qint64 shown, qint64 total);

// The lists' search: the query lower-cased but not trimmed, so a blank is a character
// to find; an empty query matches everything.
[[nodiscard]] bool searchMatches(const QString &lowerQuery, const QString &field);

} // namespace views
