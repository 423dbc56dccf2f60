/*
 * Orders texts by the code points of their NFC form. textOrderKey composes a text once.
 * compareTextOrderKeys then compares keys unit by unit, ranking surrogates above the rest of the
 * BMP. sortedDistinctTexts builds a key once per distinct spelling, drops canonical duplicates and
 * sorts; the two convenience functions recompose both texts on every call.
 */
#include "common/TextOrder.h"

#include <algorithm>

#include <QSet>

namespace common {

namespace {

bool isAscii(const QString &text) noexcept
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Lifts UTF-16 units so that they order like the code points they encode: surrogates
// (code points above U+FFFF) must come after U+E000..U+FFFF.
char32_t codePointRank(char16_t unit) noexcept
{
    // D800..DFFF move up to F800..FFFF and E000..FFFF move down to D800..F7FF, so a surrogate like
    // D83D (rank F83D) now follows U+E000 (rank D800).
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char32_t(unit) + 0x2000;
    if (unit >= 0xE000)
        return char32_t(unit) - 0x800;
    return unit;
}

} // namespace

QString textOrderKey(const QString &text)
{
    // ASCII text is already in composed form, so normalisation is skipped for it.
    return isAscii(text) ? text : text.normalized(QString::NormalizationForm_C);
}

int compareTextOrderKeys(const QString &a, const QString &b) noexcept
{
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < common; ++i) {
        if (pa[i] != pb[i])
            return codePointRank(pa[i]) < codePointRank(pb[i]) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When one key is a prefix of the other, the shorter one sorts first.
    return a.size() < b.size() ? -1 : 1;
}

std::vector<QString> sortedDistinctTexts(const std::vector<QString> &texts)
{
    QSet<QString> spellings; // most repeats are exact: skip them before composing
    QSet<QString> seen;
    std::vector<std::pair<QString, QString>> keyed;
    for (const QString &text : texts) {
        // An exact repeat is skipped before composing; an equivalent text spelled differently is
        // caught by its key instead.
        if (spellings.contains(text))
            continue;
        spellings.insert(text);
        QString key = textOrderKey(text);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        keyed.emplace_back(std::move(key), text);
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const auto &a, const auto &b) { return compareTextOrderKeys(a.first, b.first) < 0; });
    std::vector<QString> out;
    out.reserve(keyed.size());
    for (auto &entry : keyed)
        out.push_back(std::move(entry.second));
    return out;
}

bool textOrderLess(const QString &a, const QString &b)
{
    return compareTextOrderKeys(textOrderKey(a), textOrderKey(b)) < 0;
}

bool textOrderEqual(const QString &a, const QString &b)
{
    return compareTextOrderKeys(textOrderKey(a), textOrderKey(b)) == 0;
}

} // namespace common
