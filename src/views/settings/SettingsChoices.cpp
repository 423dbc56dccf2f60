#include "views/settings/SettingsChoices.h"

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

const std::vector<CapitalSection> &capitalSections()
{
    static const std::vector<CapitalSection> sections{
        {QStringLiteral("Titans"),
         {QStringLiteral("Avatar"), QStringLiteral("Erebus"), QStringLiteral("Ragnarok"), QStringLiteral("Leviathan"),
          QStringLiteral("Komodo"), QStringLiteral("Molok"), QStringLiteral("Azariel"), QStringLiteral("Vanquisher")}},
        {QStringLiteral("Supercarriers"),
         {QStringLiteral("Aeon"), QStringLiteral("Nyx"), QStringLiteral("Hel"), QStringLiteral("Wyvern"),
          QStringLiteral("Revenant"), QStringLiteral("Vendetta")}},
    };
    return sections;
}

QString capitalPriceKey(const QString &shipName)
{
    return QString::fromLatin1(CapitalPricePrefix) + shipName;
}

namespace {

bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (c.category() != QChar::Separator_Space && c != QLatin1Char('\t'))
            return false;
    return true;
}

// Plain decimal with "." as the point: ASCII digits, at most one point, at least one
// digit. strtod alone would also take exponents and hex, which cannot reach it here
// but must not be relied on.
std::optional<double> parsePlainDecimal(const QString &text)
{
    int points = 0;
    int digits = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return std::nullopt;
    }
    if (points > 1 || digits == 0)
        return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    char *end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// A letter or a minus sign changes what the digits mean ("1.5B", "750M", "-100", "1e9"):
// dropping it would store a different amount than the one typed, so such a text is
// refused. The field's own unit, a trailing "ISK", is the one word allowed.
bool changesTheAmount(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.endsWith(QStringLiteral("ISK"), Qt::CaseInsensitive))
        digits.chop(3);
    for (const char32_t c : digits.toUcs4())
        if (QChar::isLetter(c) || QChar::category(c) == QChar::Punctuation_Dash || c == U'\u2212')
            return true;
    return false;
}

} // namespace

CapitalPriceCommit capitalPriceCommit(const QString &text, const QLocale &locale)
{
    if (changesTheAmount(text))
        return {};
    QString localized = text;
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    if (!group.isEmpty() && group != decimal)
        localized.remove(group);
    if (!decimal.isEmpty() && decimal != QStringLiteral("."))
        localized.replace(decimal, QStringLiteral("."));

    QString kept;
    for (const char32_t c : localized.toUcs4())
        if (QChar::isNumber(c) || c == U'.')
            kept += QString::fromUcs4(&c, 1);

    if (const auto value = parsePlainDecimal(kept); value && std::isfinite(*value) && *value > 0)
        return {CapitalPriceCommit::Kind::Store, *value};
    if (isBlank(text))
        return {CapitalPriceCommit::Kind::Remove, 0};
    return {};
}

QString capitalPriceText(double stored, const QLocale &locale)
{
    if (!(stored > 0) || !std::isfinite(stored))
        return {};
    QString text = locale.toString(stored, 'f', 2);
    const QString decimal = locale.decimalPoint();
    if (text.contains(decimal)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(decimal))
            text.chop(decimal.size());
    }
    return text;
}

} // namespace views::settings
