/*
 * Undoes the quoting of a string literal. When the text, after an optional u or b prefix, starts
 * and ends with the same single or double quote, the escapes between the quotes are decoded; any
 * other text comes back unchanged. Characters are split as graphemes to find the prefix and the
 * quotes, and the inner text is walked as Unicode scalars. Decoder gathers the output; in b mode
 * it joins consecutive \x bytes and decodes each run as strict UTF-8, falling back to one scalar
 * per byte.
 */
#include "storage/StringLiteral.h"

#include <optional>
#include <vector>

#include <QTextBoundaryFinder>

namespace storage {

namespace {

// Offsets (in UTF-16 units) at which user-perceived characters begin, plus the end.
std::vector<qsizetype> graphemeBounds(const QString &text)
{
    // The list is seeded with 0 so that bounds[1] is the end of the first character; "ab" gives
    // {0, 1, 2}.
    std::vector<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1 && finder.position() <= text.size())
        bounds.push_back(finder.position());
    if (bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

// Hex digits of one escape. The first may be a sign: "+" is ignored, "-" is
// accepted only for the value zero. Anything else, non-ASCII included, fails.
std::optional<char32_t> readHex(const std::vector<char32_t> &scalars, size_t from, size_t count)
{
    bool negative = false;
    bool anyDigit = false;
    char32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char32_t c = scalars[from + i];
        // Only the first character may be a sign, so "+f" reads 15 and "-0" reads 0, while "-1"
        // and "1+" fail.
        if (i == 0 && (c == U'+' || c == U'-')) {
            negative = c == U'-';
            continue;
        }
        int digit;
        if (c >= U'0' && c <= U'9')
            digit = static_cast<int>(c - U'0');
        else if (c >= U'a' && c <= U'f')
            digit = static_cast<int>(c - U'a') + 10;
        else if (c >= U'A' && c <= U'F')
            digit = static_cast<int>(c - U'A') + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<char32_t>(digit);
        anyDigit = true;
    }
    if (!anyDigit || (negative && value != 0))
        return std::nullopt;
    return value;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::vector<char32_t>> decodeUtf8(const std::vector<unsigned char> &bytes)
{
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = bytes[i];
        size_t length;
        char32_t value;
        char32_t minimum;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length and the smallest value that length may encode,
        // which rejects overlong forms: C0 80 builds 0, which is below 0x80, so it fails.
        if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + length > bytes.size())
            return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            value = (value << 6) | (next & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return std::nullopt;
        out.push_back(value);
        i += length;
    }
    return out;
}

// Collects the output scalars. In bytes mode, \x bytes wait in m_pending until another scalar
// arrives or the result is taken, so a run of bytes is decoded as one UTF-8 sequence.
class Decoder
{
public:
    explicit Decoder(bool bytesMode) : m_bytesMode(bytesMode) {}

    void append(char32_t scalar)
    {
        flush();
        m_out.push_back(scalar);
    }

    void appendByte(unsigned char byte)
    {
        if (m_bytesMode) {
            m_pending.push_back(byte);
        } else {
            append(byte);
        }
    }

    void flush()
    {
        if (m_pending.empty())
            return;
        // The run is decoded as a whole or not at all: b"\xC3" on its own is not UTF-8 and yields
        // U+00C3.
        if (const auto decoded = decodeUtf8(m_pending)) {
            m_out.insert(m_out.end(), decoded->begin(), decoded->end());
        } else {
            // Not UTF-8: each byte stands for the scalar of its value, in order.
            m_out.insert(m_out.end(), m_pending.begin(), m_pending.end());
        }
        m_pending.clear();
    }

    [[nodiscard]] QString result()
    {
        flush();
        return QString::fromUcs4(m_out.data(), static_cast<qsizetype>(m_out.size()));
    }

private:
    bool m_bytesMode;
    std::vector<char32_t> m_out;
    std::vector<unsigned char> m_pending;
};

QString decodeInner(const QString &inner, bool bytesMode)
{
    const QList<uint> ucs4 = inner.toUcs4();
    const std::vector<char32_t> s(ucs4.begin(), ucs4.end());
    Decoder out(bytesMode);
    size_t i = 0;
    while (i < s.size()) {
        const char32_t c = s[i];
        if (c != U'\\') {
            out.append(c);
            ++i;
            continue;
        }
        // A backslash at the very end of the text is kept as it is.
        if (i + 1 == s.size()) {
            out.append(U'\\');
            ++i;
            continue;
        }
        const char32_t escape = s[i + 1];
        i += 2;
        switch (escape) {
        case U'\\': out.append(U'\\'); break;
        case U'n': out.append(U'\n'); break;
        case U'r': out.append(U'\r'); break;
        case U't': out.append(U'\t'); break;
        case U'\'': out.append(U'\''); break;
        case U'"': out.append(U'"'); break;
        case U'u': {
            out.flush();
            // With fewer than four characters left, the escape and the rest of the literal are
            // dropped.
            if (i + 4 > s.size()) {
                i = s.size();
                break;
            }
            const auto value = readHex(s, i, 4);
            i += 4;
            // An invalid value (a non-hex digit or a surrogate) is dropped without output, and its
            // four characters are still consumed.
            if (value && !(*value >= 0xD800 && *value <= 0xDFFF) && *value <= 0x10FFFF)
                out.append(*value);
            break;
        }
        case U'x': {
            if (i + 2 > s.size()) {
                i = s.size();
                break;
            }
            const auto value = readHex(s, i, 2);
            i += 2;
            if (value)
                out.appendByte(static_cast<unsigned char>(*value));
            break;
        }
        default:
            // An unknown escape such as \q is kept together with its backslash.
            out.append(U'\\');
            out.append(escape);
            break;
        }
    }
    return out.result();
}

} // namespace

QString unescapeStringLiteral(const QString &text)
{
    if (text.isEmpty())
        return text;
    const std::vector<qsizetype> all = graphemeBounds(text);
    // The prefix counts only as a whole first character, so a u carrying a combining mark is not a
    // prefix.
    const QString first = text.first(all[1]);
    const bool hasPrefix = first == QLatin1String("u") || first == QLatin1String("b");
    const bool bytesMode = first == QLatin1String("b");
    const QString examined = hasPrefix ? text.sliced(all[1]) : text;

    const std::vector<qsizetype> bounds = hasPrefix ? graphemeBounds(examined) : all;
    if (bounds.size() < 3) // fewer than two characters
        return text;
    const QString open = examined.first(bounds[1]);
    const QString close = examined.sliced(bounds[bounds.size() - 2]);
    // Quotes are compared as whole characters, so a quote followed by a combining mark does not
    // count, and 'x" comes back unchanged.
    if (open != close || (open != QLatin1String("'") && open != QLatin1String("\"")))
        return text;
    const qsizetype innerStart = bounds[1];
    const qsizetype innerEnd = bounds[bounds.size() - 2];
    return decodeInner(examined.sliced(innerStart, innerEnd - innerStart), bytesMode);
}

} // namespace storage
