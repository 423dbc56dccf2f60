#pragma once

#include <vector>

#include <QString>

namespace common {

// The order of names in sorted lists: Unicode code points of the canonically composed
// form, case-sensitive, without locale ("Alpha" < "Bravo" < "alpha"). Plain UTF-16
// comparison would put characters above U+FFFF before U+E000..U+FFFF, and a collator
// would fold case, so neither is used.

// The form a text is compared in; compute it once per element before sorting.
[[nodiscard]] QString textOrderKey(const QString &text);

// Compares two keys made by textOrderKey: negative, zero or positive.
[[nodiscard]] int compareTextOrderKeys(const QString &a, const QString &b) noexcept;

// The distinct texts in this order; canonically equivalent spellings count once (the
// first one met is kept).
[[nodiscard]] std::vector<QString> sortedDistinctTexts(const std::vector<QString> &texts);

// Convenience for small lists: composes both texts on every call.
[[nodiscard]] bool textOrderLess(const QString &a, const QString &b);
[[nodiscard]] bool textOrderEqual(const QString &a, const QString &b);

} // namespace common
