#pragma once

#include <QString>

namespace common {

// Each blank-separated word with its first letter upper case and the rest lower case
// ("in progress" -> "In Progress", "ISK" -> "Isk"); blanks are kept as they are.
[[nodiscard]] QString capitalizedWords(const QString &text);

} // namespace common
