/*
 * Walks the text once, upper-casing the first character at the start or after any whitespace, and
 * lower-casing all others.
 */
#include "common/TextCase.h"

namespace common {

QString capitalizedWords(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            wordStart = true;
            out += c;
            continue;
        }
        out += wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

} // namespace common
