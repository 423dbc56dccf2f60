#pragma once

#include <QDateTime>
#include <QString>

class QLocale;

namespace common {

// Dates as lists and sheets show them, in the user's locale and time zone: the
// abbreviated date ("Mar 14, 2025") and the same followed by the short time
// ("Mar 14, 2025, 3:05 PM"). The locale's short date ("3/14/25") is not used.
[[nodiscard]] QString abbreviatedDate(const QDateTime &when);
[[nodiscard]] QString abbreviatedDateTime(const QDateTime &when);
[[nodiscard]] QString abbreviatedDate(const QDateTime &when, const QLocale &locale);
[[nodiscard]] QString abbreviatedDateTime(const QDateTime &when, const QLocale &locale);

} // namespace common
