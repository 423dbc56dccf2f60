#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include "records/AssetRecords.h"
#include "records/CharacterRecords.h"
#include "planning/AttributeBreakdown.h"
#include "records/SkillRecords.h"
#include "views/shell/SidebarItems.h"
#include "staticdata/SDETables.h"
#include "views/overview/OverviewTint.h"

// What the character overview derives from the application's data, as plain
// functions without widgets so that tests can call them directly. The widgets in
// OverviewTab and OverviewCards only lay out what these return.

namespace views {

// --- header and training

// The first queue item, in stored order, with both dates and start <= now < finish.
[[nodiscard]] std::optional<records::EVESkillQueueItem>
currentTrainingItem(const std::vector<records::EVESkillQueueItem> &queue, const QDateTime &now);

[[nodiscard]] std::optional<double> trainingSPPerHour(const std::optional<records::EVESkillQueueItem> &item,
                                                      const std::optional<records::EVECharacterAttributes> &attributes);

[[nodiscard]] planning::AttributeSet attributeSet(const records::EVECharacterAttributes &attributes);

// "0", "I" .. "V" for a training level. A level outside 0..5 would index past the
// names, so it is clamped: below 0 reads "0", above 5 reads "V".
[[nodiscard]] QString levelName(qint64 level);

// "Cybernetics IV".
[[nodiscard]] QString trainingText(const records::EVESkillQueueItem &item);

// The colour bands of security status, taken from the stored value, not the rounded
// text (0.04 shows "0.0" but is green).
[[nodiscard]] Tint securityTint(double securityStatus);

// Capsule beside the name while the fatigue end lies ahead.
[[nodiscard]] bool fatigueBadgeShown(const std::optional<records::EVECharacterFatigue> &fatigue, const QDateTime &now);
[[nodiscard]] QString fatigueBadgeText(const QString &remaining);
[[nodiscard]] QString fatigueToolTip(const QString &remaining);

// Skill 33399 shortens the clone-jump cooldown by an hour per level from 24 hours.
// Nothing when there was no clone jump or the cooldown has already run out.
[[nodiscard]] std::optional<QDateTime> nextCloneJumpAvailable(const records::EVECharacterInfo &info,
                                                              const std::optional<records::EVESkillsData> &skills,
                                                              const QDateTime &now);

// Two columns from a measured width of 760 points; anything narrower, and a width
// that is not a number, gives one.
[[nodiscard]] int gridColumns(double width);

// "2,700 SP/hr": truncated toward zero. A rate that is not a finite number reads 0
// and one beyond the 64-bit range its nearest end.
[[nodiscard]] QString rateText(double spPerHour);

// "Expert (+10) · 1h 30m remaining"; a bonus that no accelerator grade has reads
// "Booster (+5) · …".
[[nodiscard]] QString boosterLabel(const planning::ActiveBoosterInfo &booster);

// --- ship and location

// The ship's own name in curly quotes, only when it is set and differs from the type
// name (letter case counts).
[[nodiscard]] std::optional<QString> shipNameLine(const records::EVECharacterInfo &info);

struct BioRowText
{
    QString label;
    QString value;
    Tint tint;
    friend bool operator==(const BioRowText &, const BioRowText &) = default;
};

// "Docked At" with the station or structure, or "Status" "In Space" in orange.
[[nodiscard]] BioRowText locationRow(const records::EVECharacterInfo &info);

// --- wealth

struct WealthEntry
{
    QString name;
    double value = 0;
    Tint tint;
};

// "Wallet" (a negative balance counts 0) then "Assets", always both.
[[nodiscard]] std::vector<WealthEntry> wealthEntries(double walletBalance, double assetValue);
// The entries with a value above 0; zero, negative and not-a-number values drop out.
[[nodiscard]] std::vector<WealthEntry> shownWealthEntries(const std::vector<WealthEntry> &entries);
// The ring needs the character's list with at least one item and any price at all.
[[nodiscard]] bool wealthBreakdownShown(const std::vector<records::EVEAsset> *assets, const QHash<qint64, double> &prices);
[[nodiscard]] bool priceLoadingShown(bool breakdownShown, bool isLoadingAssetPrices);

// --- Evermarks and daily goals

// The number to show, or nothing while a spinner stands in for it (a load runs and
// no balance above 0 is known yet).
[[nodiscard]] std::optional<QString> evermarksText(std::optional<qint64> evermarks, bool isLoading);

struct DailyGoalCounts
{
    qint64 done = 0;
    qint64 left = 0;
    // The "/ n" of the count line: the days the ring stands for, so both agree.
    [[nodiscard]] qint64 total() const { return done + left; }
    friend bool operator==(const DailyGoalCounts &, const DailyGoalCounts &) = default;
};

// done = min(completed, elapsed), left = what remains of the target. A stored
// progress is restored from a file and could be negative; a negative ring sector
// makes no sense, so both are kept at 0 or above.
[[nodiscard]] DailyGoalCounts dailyGoalCounts(qint64 completed, qint64 elapsed);

enum class DailyGoalLine {
    Count,   // "5 / 12"
    Spinner, // first load running
    Dash,    // never loaded
};
[[nodiscard]] DailyGoalLine dailyGoalLine(bool hasProgress, bool isLoading);

// --- implants and jump clones

// Names of the implants known to the static data, sorted code point by code point
// (upper case before lower case), not by the locale.
[[nodiscard]] QStringList implantNames(const std::vector<qint64> &implants,
                                       const QHash<qint64, staticdata::TypeInfo> &typeInfo);

enum class ImplantSection {
    Names,
    TrainingCloneWarning, // "You are not in a training clone!"
    NoImplants,           // "No implants fitted"
};
[[nodiscard]] ImplantSection implantSection(const QStringList &activeNames,
                                            const std::vector<records::EVEJumpCloneInfo> &jumpClones,
                                            bool warnNoTrainingClone);

// "%d:%02d" hours (not capped) and minutes; leftover seconds are dropped. Negative
// and not-a-number seconds read "0:00", beyond the 64-bit range the nearest end.
[[nodiscard]] QString cloneJumpCountdown(double seconds);
[[nodiscard]] QString cloneJumpCountdown(const QDateTime &now, const QDateTime &available);

// "building.2", "square.3.layers.3d" or "globe", by the API's exact spelling.
[[nodiscard]] QString cloneLocationSymbol(const QString &locationType);

// --- identity card

struct IdentityRow
{
    QString label;
    QString value;
    friend bool operator==(const IdentityRow &, const IdentityRow &) = default;
};
// "Born" (only with a birthday, abbreviated date) and "Character ID" (no grouping).
[[nodiscard]] std::vector<IdentityRow> identityRows(const records::EVECharacter &character);

} // namespace views
