/*
 * Small helpers the list screens share: which display state to show, the counts text and a
 * case-insensitive substring search.
 */
#include "views/industry/ListScreen.h"

#include "common/NumberText.h"

namespace views {

ListDisplay listDisplay(bool loading, bool holdsData)
{
    // Held data wins over loading, so a reload keeps the list on screen.
    if (holdsData)
        return ListDisplay::List;
    return loading ? ListDisplay::Loading : ListDisplay::Empty;
}

QString countsText(qint64 shown, qint64 total)
{
    return common::formatNumber(shown) + QStringLiteral(" of ") + common::formatNumber(total);
}

bool searchMatches(const QString &lowerQuery, const QString &field)
{
    return field.toLower().contains(lowerQuery);
}

} // namespace views
