#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QLocale>
#include <QString>
#include <QStringList>

// What the settings window offers and how it reads and writes its texts, kept free
// of widgets so the choices, sizes and price texts can be checked without a screen.

namespace views::settings {

inline constexpr const char *AutoRefreshKey = "autoRefreshIntervalMinutes";
inline constexpr qint64 DefaultAutoRefreshMinutes = 60;
inline constexpr const char *PriceSourceKey = "priceSource";
inline constexpr const char *WarnNoTrainingCloneKey = "warnNoTrainingClone";
inline constexpr const char *DemoModeKey = "demoMode";

// One choice of a picker: its title and the value stored for it.
template<typename Value>
struct Choice
{
    QString title;
    Value value;
};

[[nodiscard]] const std::vector<Choice<qint64>> &autoRefreshChoices();
[[nodiscard]] const std::vector<Choice<QString>> &priceSourceChoices();

// The position of the stored value among the choices; nothing when no choice carries
// it, so the picker shows no selection and the readers apply their own fallback.
template<typename Value>
[[nodiscard]] std::optional<int> choiceIndex(const std::vector<Choice<Value>> &choices, const Value &stored)
{
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == stored)
            return static_cast<int>(i);
    return std::nullopt;
}

// The general tab's height in points; it is always 460 wide.
inline constexpr int SettingsTabWidth = 460;
[[nodiscard]] int generalTabHeight(bool staticDataDownloading, bool fuzzworkChosen);
inline constexpr int CapitalPricesTabHeight = 480;
inline constexpr int GlobalStatsTabHeight = 420;

// "Last updated <date>" or "Not yet downloaded".
[[nodiscard]] QString fuzzworkLastUpdatedText(const std::optional<QString> &lastImportedDate);
// The service's step, or "Updating…" while it has none.
[[nodiscard]] QString fuzzworkUpdatingText(const QString &statusMessage);

// What committing a typed price does to the stored one.
struct CapitalPriceCommit
{
    enum class Kind { Store, Remove, Keep };
    Kind kind = Kind::Keep;
    double value = 0; // for Store only
};

// A typed price is stored when it holds only ASCII digits, the locale's own digits,
// its group separators (before the decimal one), spaces, at most one of the locale's
// decimal separators and a trailing "ISK", and reads as a positive, finite amount once
// rounded to the cents the field shows (1234.567 stores 1234.57 at once; 0.001 shows
// as 0 and is refused): a price shown as "750,55" in a German locale commits as
// 750.55 and not as 75055, and every text the field shows commits as the price it shows. Any other symbol keeps
// the stored price, since "1.5B" read as 1.5 (or "1/2" as 12) would be a wrong price
// reported as saved. An empty or blank text removes the price; anything else keeps it.
[[nodiscard]] CapitalPriceCommit capitalPriceCommit(const QString &text, const QLocale &locale);
// A stored price as the field shows it: grouped, at most two fraction digits; empty
// for no price (0 or less).
[[nodiscard]] QString capitalPriceText(double stored, const QLocale &locale);

} // namespace views::settings
