#include "views/settings/SettingsChoices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace views::settings {

const std::vector<Choice<qint64>> &autoRefreshChoices()
{
    static const std::vector<Choice<qint64>> choices{
        {QStringLiteral("Off"), 0},
        {QStringLiteral("Every 15 minutes"), 15},
        {QStringLiteral("Every 30 minutes"), 30},
        {QStringLiteral("Every hour"), 60},
        {QStringLiteral("Every 2 hours"), 120},
    };
    return choices;
}

const std::vector<Choice<QString>> &priceSourceChoices()
{
    static const std::vector<Choice<QString>> choices{
        {QStringLiteral("ESI (CCP)"), QStringLiteral("esi")},
        {QStringLiteral("Fuzzwork"), QStringLiteral("fuzzwork")},
    };
    return choices;
}

int generalTabHeight(bool staticDataDownloading, bool fuzzworkChosen)
{
    return 470 + (staticDataDownloading ? 20 : 0) + (fuzzworkChosen ? 120 : 0);
}

QString fuzzworkLastUpdatedText(const std::optional<QString> &lastImportedDate)
{
    return lastImportedDate ? QStringLiteral("Last updated ") + *lastImportedDate : QStringLiteral("Not yet downloaded");
}

QString fuzzworkUpdatingText(const QString &statusMessage)
{
    return statusMessage.isEmpty() ? QStringLiteral("Updating…") : statusMessage;
}

namespace {

bool isTypedSpace(char32_t c)
{
    return QChar::category(c) == QChar::Separator_Space || c == U'\t';
}

void chopTypedSpaces(QString &text)
{
    while (!text.isEmpty() && isTypedSpace(text.back().unicode()))
        text.chop(1);
}

// The locale's own digits 0 to 9 where they are not ASCII (Arabic-Indic, Bengali,
// Devanagari, Myanmar…): the field shows prices in them.
QStringList nativeDigits(const QLocale &locale)
{
    if (locale.zeroDigit() == QLatin1String("0"))
        return {};
    QStringList digits;
    for (int digit = 0; digit <= 9; ++digit)
        digits << locale.toString(digit);
    return digits;
}

// The typed price as a plain decimal with "." as the point, or nothing when the text
// holds anything but ASCII digits, the locale's own digits, its group separators,
// spaces, one decimal separator and a trailing "ISK". Every other symbol may change
// what the digits mean ("1.5B", "-100", "1/2", "10^9", "2×10"): dropping it would
// store another amount than the one typed, so such a text is refused whole.
std::optional<QString> plainDecimal(const QString &text, const QLocale &locale)
{
    QString body = text;
    chopTypedSpaces(body);
    if (body.endsWith(QStringLiteral("ISK"), Qt::CaseInsensitive))
        body.chop(3);
    // The space before the unit, whichever space it is (a French locale groups with
    // a narrow no-break space, which would otherwise count as grouping after the point).
    chopTypedSpaces(body);
    const QStringList digits = nativeDigits(locale);
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator() != decimal ? locale.groupSeparator() : QString();
    QString plain;
    bool point = false;
    for (qsizetype at = 0; at < body.size();) {
        const QStringView rest = QStringView(body).mid(at);
        if (!decimal.isEmpty() && rest.startsWith(decimal)) {
            if (point)
                return std::nullopt;
            point = true;
            plain += QLatin1Char('.');
            at += decimal.size();
        } else if (!group.isEmpty() && rest.startsWith(group)) {
            if (point)
                return std::nullopt; // digits after the point are never grouped
            at += group.size();
        } else if (const QChar c = body.at(at); c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            plain += c;
            ++at;
        } else if (isTypedSpace(c.unicode())) {
            ++at;
        } else if (const auto native = std::find_if(digits.cbegin(), digits.cend(),
                                                    [&rest](const QString &digit) { return rest.startsWith(digit); });
                   native != digits.cend()) {
            plain += QChar(static_cast<char16_t>(u'0' + (native - digits.cbegin())));
            at += native->size();
        } else {
            return std::nullopt;
        }
    }
    return plain;
}

// A plain decimal with at least one digit; strtod is handed nothing else, so its
// exponents and hex forms cannot apply.
std::optional<double> parsePlainDecimal(const QString &plain)
{
    if (!std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c != QLatin1Char('.'); }))
        return std::nullopt;
    const QByteArray bytes = plain.toLatin1();
    char *end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

CapitalPriceCommit capitalPriceCommit(const QString &text, const QLocale &locale)
{
    if (const auto plain = plainDecimal(text, locale)) {
        if (const auto value = parsePlainDecimal(*plain); value && std::isfinite(*value)) {
            // Rounded to cents as the field shows it, so the field never shows a price
            // other than the stored one, and committing what it shows stores it again.
            // A price that shows as 0 is no price.
            const double shown = QString::number(*value, 'f', 2).toDouble();
            if (shown > 0)
                return {CapitalPriceCommit::Kind::Store, shown};
        }
    }
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isTypedSpace(c.unicode()); }))
        return {CapitalPriceCommit::Kind::Remove, 0};
    return {};
}

QString capitalPriceText(double stored, const QLocale &locale)
{
    if (!(stored > 0) || !std::isfinite(stored))
        return {};
    QString text = locale.toString(stored, 'f', 2);
    const QString decimal = locale.decimalPoint();
    const QString zero = locale.zeroDigit();
    if (text.contains(decimal)) {
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(decimal))
            text.chop(decimal.size());
    }
    return text;
}

} // namespace views::settings
