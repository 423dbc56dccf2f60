#include "planning/FittingParser.h"

#include <array>

namespace planning {

namespace {

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Unicode white space as a regular expression's \s with Unicode properties sees it.
bool isWhiteSpace(QChar c)
{
    return c.isSpace() || isLineBreak(c);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where a trailing quantity " x 5" starts: white space, a lower-case "x", optional
// white space, ASCII digits, optional white space, the end. The first such match from
// the left, as a regular-expression search for "\s+x\s*[0-9]+\s*$" would find it, but
// in linear time: a hand-written scan does not backtrack over long blank runs in
// pasted text. -1 when there is none.
qsizetype quantityStart(QStringView name)
{
    qsizetype end = name.size();
    while (end > 0 && isWhiteSpace(name[end - 1]))
        --end;
    qsizetype digits = end;
    while (digits > 0 && isAsciiDigit(name[digits - 1]))
        --digits;
    if (digits == end)
        return -1;
    qsizetype x = digits;
    while (x > 0 && isWhiteSpace(name[x - 1]))
        --x;
    if (x == 0 || name[x - 1] != u'x')
        return -1;
    qsizetype start = x - 1;
    if (start == 0 || !isWhiteSpace(name[start - 1]))
        return -1;
    // The leftmost start of the white-space run before the "x".
    while (start > 0 && isWhiteSpace(name[start - 1]))
        --start;
    return start;
}

bool isEmptySlot(const QString &name)
{
    static const std::array<QString, 5> placeholders = {
        QStringLiteral("[Empty High slot]"), QStringLiteral("[Empty Med slot]"), QStringLiteral("[Empty Low slot]"),
        QStringLiteral("[Empty Rig slot]"),  QStringLiteral("[Empty Subsystem slot]"),
    };
    for (const auto &placeholder : placeholders) {
        if (name.compare(placeholder, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The game writes a module fitted offline with "/offline" after its line; the module
// is still the module.
QString withoutOfflineSuffix(const QString &line)
{
    static const QString suffix = QStringLiteral("/offline");
    if (!line.endsWith(suffix, Qt::CaseInsensitive))
        return line;
    return trimHorizontal(QStringView(line).first(line.size() - suffix.size()));
}

bool isBracketed(const QString &text)
{
    return text.startsWith(u'[') && text.endsWith(u']');
}

} // namespace

QString trimHorizontal(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin]))
        ++begin;
    while (end > begin && isHorizontalSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        if (i > start)
            lines << text.sliced(start, i - start);
        // CR LF is one break; the empty "line" between them would be dropped anyway.
        start = i + 1;
    }
    return lines;
}

std::optional<ParsedEFTFitting> parseEFTFitting(const QString &text)
{
    const QStringList lines = splitLines(text);
    QString header;
    for (const auto &line : lines) {
        header = trimHorizontal(line);
        if (!header.isEmpty())
            break;
    }
    if (header.isEmpty() || header.size() < 2 || !isBracketed(header))
        return std::nullopt;

    const QString inner = trimHorizontal(QStringView(header).sliced(1, header.size() - 2));
    const qsizetype comma = inner.indexOf(u',');
    ParsedEFTFitting fitting;
    fitting.shipName = trimHorizontal(comma < 0 ? QStringView(inner) : QStringView(inner).first(comma));
    if (fitting.shipName.isEmpty())
        return std::nullopt;
    if (comma >= 0) {
        QString name = trimHorizontal(QStringView(inner).sliced(comma + 1));
        if (!name.isEmpty())
            fitting.fittingName = std::move(name);
    }

    fitting.itemNames << fitting.shipName;
    for (const auto &line : lines) {
        const QString trimmed = withoutOfflineSuffix(trimHorizontal(line));
        if (trimmed.isEmpty() || isBracketed(trimmed))
            continue;
        for (const auto &part : trimmed.split(u',', Qt::SkipEmptyParts)) {
            QString name = trimHorizontal(part);
            if (const qsizetype quantity = quantityStart(name); quantity >= 0)
                name = trimHorizontal(QStringView(name).first(quantity));
            if (name.isEmpty() || isEmptySlot(name))
                continue;
            fitting.itemNames << name;
        }
    }
    return fitting;
}

} // namespace planning
