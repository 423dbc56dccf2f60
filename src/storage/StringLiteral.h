#pragma once

#include <QString>

namespace storage {

// Turns a text written as a quoted literal into the text it stands for, and returns
// every other text unchanged. Ship names come from the API in this form: an
// optional lower-case prefix "u" or "b" (bytes: \x escapes gather into UTF-8),
// then the same quote (' or ") as first and last user-perceived character, with
// backslash escapes inside. Escapes it does not know keep their backslash; a
// malformed or truncated \u or \x escape is dropped. Never fails; thread-safe.
[[nodiscard]] QString unescapeStringLiteral(const QString &text);

} // namespace storage
