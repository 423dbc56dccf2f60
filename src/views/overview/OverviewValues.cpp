/*
 * Turns character, skill queue, wealth, implant and clone records into the strings, colours,
 * counts and choices that the overview cards show, with no widget code. Each function depends only
 * on its arguments, and those that depend on time take `now` from the caller, so the same inputs
 * always give the same result. `truncatedInteger` is the shared guard that turns doubles into
 * 64-bit integers for `rateText` and `cloneJumpCountdown`. `MiddleDot` joins the parts of the
 * fatigue and booster labels.
 */
#include "views/overview/OverviewValues.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/NumberText.h"
#include "planning/Accelerators.h"
#include "records/SkillTexts.h"

namespace views {

namespace {

// A double as a 64-bit integer by truncation; not-a-number reads 0 and the range ends
// clamp, since the plain cast of either is undefined.
qint64 truncatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18; // below 2^63
    // Clamping before `trunc` also maps plus and minus infinity to the limits, so 1e300 reads
    // 9.2e18 and minus infinity reads -9.2e18.
    return static_cast<qint64>(std::trunc(std::clamp(value, -limit, limit)));
}

const QChar MiddleDot(0x00B7);

} // namespace

// Scans the queue in stored order and returns a copy of the first match. An item missing either
// date is skipped. The finish is exclusive, so an item whose finish equals `now` is no longer
// current.
std::optional<records::EVESkillQueueItem> currentTrainingItem(const std::vector<records::EVESkillQueueItem> &queue,
                                                               const QDateTime &now)
{
    for (const auto &item : queue) {
        if (item.startDate && item.finishDate && *item.startDate <= now && now < *item.finishDate)
            return item;
    }
    return std::nullopt;
}

std::optional<double> trainingSPPerHour(const std::optional<records::EVESkillQueueItem> &item,
                                        const std::optional<records::EVECharacterAttributes> &attributes)
{
    // A primary attribute of 0 or below is taken as unknown, so no rate is computed and it is
    // never passed on to `spPerHour`.
    if (!item || !attributes || item->primaryAttr <= 0)
        return std::nullopt;
    return attributes->spPerHour(item->primaryAttr, item->secondaryAttr);
}

planning::AttributeSet attributeSet(const records::EVECharacterAttributes &a)
{
    // The values go in by position, in the order charisma, intelligence, memory, perception,
    // willpower, so this order must match `AttributeSet`'s.
    return {a.charisma, a.intelligence, a.memory, a.perception, a.willpower};
}

QString levelName(qint64 level)
{
    static const char *const names[] = {"0", "I", "II", "III", "IV", "V"};
    return QString::fromLatin1(names[std::clamp<qint64>(level, 0, 5)]);
}

QString trainingText(const records::EVESkillQueueItem &item)
{
    // Uses the level the item finishes on, not the level trained so far.
    return item.skillName + QLatin1Char(' ') + levelName(item.finishedLevel);
}

Tint securityTint(double s)
{
    // Bands are tested from the top down, and each test is only reached when the earlier ones
    // failed, so every band's lower bound is exclusive. For example, -2.0 falls into the (1.0,
    // 0.6, 0.25) band. -4.95 or lower, and not-a-number, fall through to red.
    if (s > 0)
        return Tint::of(NamedColour::Green);
    if (s == 0)
        return Tint::of(NamedColour::Yellow);
    if (s > -2.0)
        return Tint::rgb(1.0, 0.72, 0.4);
    if (s > -2.5)
        return Tint::rgb(1.0, 0.6, 0.25);
    if (s > -3.0)
        return Tint::rgb(1.0, 0.48, 0.15);
    if (s > -3.5)
        return Tint::rgb(1.0, 0.35, 0.05);
    if (s > -4.95)
        return Tint::rgb(0.95, 0.25, 0.1);
    return Tint::of(NamedColour::Red);
}

bool fatigueBadgeShown(const std::optional<records::EVECharacterFatigue> &fatigue, const QDateTime &now)
{
    // The expiry must be set and strictly after `now`; an expiry equal to `now` already hides the
    // badge.
    return fatigue && fatigue->jumpFatigueExpireDate && *fatigue->jumpFatigueExpireDate > now;
}

QString fatigueBadgeText(const QString &remaining)
{
    // `remaining` is inserted as given, so its format is decided by the caller, here and in the
    // tooltip below.
    return QStringLiteral("Fatigued ") + MiddleDot + QLatin1Char(' ') + remaining;
}

QString fatigueToolTip(const QString &remaining)
{
    return QStringLiteral("Jump fatigue clears in ") + remaining + QLatin1Char('.');
}

std::optional<QDateTime> nextCloneJumpAvailable(const records::EVECharacterInfo &info,
                                                const std::optional<records::EVESkillsData> &skills,
                                                const QDateTime &now)
{
    // Without a recorded clone jump there is no cooldown to count.
    if (!info.lastCloneJumpDate)
        return std::nullopt;
    // A missing skills list, or no entry for skill 33399, counts as level 0, which gives the full
    // 24 hours.
    qint64 level = 0;
    if (skills) {
        const auto skill = std::ranges::find_if(skills->skills, [](const auto &s) { return s.id == 33399; });
        if (skill != skills->skills.end())
            level = skill->trainedLevel;
    }
    // At level 4 the wait is 20 hours, so a jump at 10:00 becomes available at 06:00 the next day.
    // The max keeps a level above 24 from giving a negative wait.
    const qint64 hours = std::max<qint64>(0, 24 - level);
    const QDateTime candidate = info.lastCloneJumpDate->addSecs(hours * 3600);
    // Only a moment strictly after `now` is returned; once the candidate is at or before `now`,
    // the jump is available and nothing is shown.
    if (candidate > now)
        return candidate;
    return std::nullopt;
}

int gridColumns(double width)
{
    // Exactly 760 already gives two columns.
    return width >= 760 ? 2 : 1; // NaN compares false
}

QString rateText(double spPerHour)
{
    // `truncatedInteger` settles not-a-number and infinity before formatting, so 2700.9 reads
    // "2,700 SP/hr".
    return common::formatNumber(truncatedInteger(spPerHour)) + QStringLiteral(" SP/hr");
}

QString boosterLabel(const planning::ActiveBoosterInfo &booster)
{
    // `acceleratorFromBonus` gives nothing for a bonus that no grade has; that case falls back to
    // the generic name but still shows the bonus figure.
    const auto grade = planning::acceleratorFromBonus(booster.bonus);
    const QString name = grade ? planning::gradeName(*grade) : QStringLiteral("Booster");
    return name + QStringLiteral(" (+") + QString::number(booster.bonus) + QStringLiteral(") ") + MiddleDot
        + QLatin1Char(' ') + booster.remainingText() + QStringLiteral(" remaining");
}

std::optional<QString> shipNameLine(const records::EVECharacterInfo &info)
{
    // An empty name, or one equal to the type name under a case-sensitive comparison, would only
    // repeat the type line, so nothing is returned.
    if (info.shipPilotName.isEmpty() || info.shipPilotName == info.shipTypeName)
        return std::nullopt;
    return QChar(0x201C) + info.shipPilotName + QChar(0x201D);
}

BioRowText locationRow(const records::EVECharacterInfo &info)
{
    // Any location name counts as docked; without one, the row says "In Space".
    if (info.locationName)
        return {QStringLiteral("Docked At"), *info.locationName, Tint::of(NamedColour::Label)};
    return {QStringLiteral("Status"), QStringLiteral("In Space"), Tint::of(NamedColour::Orange)};
}

std::vector<WealthEntry> wealthEntries(double walletBalance, double assetValue)
{
    // Both entries are always returned in this order. Only the wallet is floored at 0, which also
    // turns a not-a-number balance into 0. The asset value passes through as given and is filtered
    // later by `shownWealthEntries`.
    return {
        {QStringLiteral("Wallet"), walletBalance > 0 ? walletBalance : 0.0, Tint::of(NamedColour::Accent)},
        {QStringLiteral("Assets"), assetValue, Tint{std::nullopt, QColor::fromHsvF(0.55f, 0.6f, 0.7f)}},
    };
}

std::vector<WealthEntry> shownWealthEntries(const std::vector<WealthEntry> &entries)
{
    std::vector<WealthEntry> shown;
    // `value > 0` is false for not-a-number, so those entries drop out along with zero and
    // negative ones; the order of the survivors is kept.
    std::ranges::copy_if(entries, std::back_inserter(shown), [](const auto &e) { return e.value > 0; });
    return shown;
}

bool wealthBreakdownShown(const std::vector<records::EVEAsset> *assets, const QHash<qint64, double> &prices)
{
    // A null pointer, meaning no asset list for the character, hides the ring just as an empty
    // list or an empty price table does.
    return assets && !assets->empty() && !prices.isEmpty();
}

bool priceLoadingShown(bool breakdownShown, bool isLoadingAssetPrices)
{
    // The price spinner shows only while no ring is drawn, so reloading prices leaves an existing
    // breakdown in place.
    return !breakdownShown && isLoadingAssetPrices;
}

std::optional<QString> evermarksText(std::optional<qint64> evermarks, bool isLoading)
{
    // While loading, a missing or zero balance yields nothing, so a spinner shows. A known
    // positive balance stays visible during reloads. When not loading, a missing balance reads
    // "0".
    if (isLoading && evermarks.value_or(0) == 0)
        return std::nullopt;
    return common::formatNumber(evermarks.value_or(0));
}

DailyGoalCounts dailyGoalCounts(qint64 completed, qint64 elapsed)
{
    // Completed 5 and elapsed 12 give done 5, left 7. Completed 15 caps done at 12, left 0.
    // Completed -3 gives done 0, left 12.
    const qint64 done = std::max<qint64>(0, std::min(completed, elapsed));
    return {done, std::max<qint64>(0, elapsed - done)};
}

DailyGoalLine dailyGoalLine(bool hasProgress, bool isLoading)
{
    // Loaded progress wins over a running load, so a refresh keeps showing the count.
    if (hasProgress)
        return DailyGoalLine::Count;
    return isLoading ? DailyGoalLine::Spinner : DailyGoalLine::Dash;
}

QStringList implantNames(const std::vector<qint64> &implants, const QHash<qint64, staticdata::TypeInfo> &typeInfo)
{
    QStringList names;
    // IDs absent from the static data are skipped, so the list can be shorter than `implants`;
    // duplicate IDs give duplicate names.
    for (const qint64 id : implants) {
        if (const auto found = typeInfo.constFind(id); found != typeInfo.cend())
            names.append(found->name);
    }
    // UTF-16 order differs from code point order only around surrogates, so compare
    // whole code points.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return names;
}

ImplantSection implantSection(const QStringList &activeNames, const std::vector<records::EVEJumpCloneInfo> &jumpClones,
                              bool warnNoTrainingClone)
{
    // Any named active implant wins. The names come from `implantNames`, so an active implant
    // unknown to the static data does not count here.
    if (!activeNames.isEmpty())
        return ImplantSection::Names;
    const bool cloneHasImplants = std::ranges::any_of(jumpClones, [](const auto &c) { return !c.implants.empty(); });
    // The warning needs both some jump clone carrying implants and the caller's request; with no
    // jump clones at all, the plain no-implants text is used.
    if (cloneHasImplants && warnNoTrainingClone)
        return ImplantSection::TrainingCloneWarning;
    return ImplantSection::NoImplants;
}

QString cloneJumpCountdown(double seconds)
{
    // Non-positive and not-a-number seconds become 0. For 5400.7 seconds the whole value is 5400,
    // which gives "1:30".
    const qint64 whole = seconds > 0 ? truncatedInteger(seconds) : 0;
    return QString::asprintf("%lld:%02lld", static_cast<long long>(whole / 3600),
                             static_cast<long long>((whole % 3600) / 60));
}

QString cloneJumpCountdown(const QDateTime &now, const QDateTime &available)
{
    // `msecsTo` is negative when `available` lies in the past, and the overload above turns that
    // into "0:00".
    return cloneJumpCountdown(static_cast<double>(now.msecsTo(available)) / 1000.0);
}

QString cloneLocationSymbol(const QString &locationType)
{
    // Matching is exact and case-sensitive; any other value gets the globe symbol.
    if (locationType == QLatin1String("station"))
        return QStringLiteral("building.2");
    if (locationType == QLatin1String("structure"))
        return QStringLiteral("square.3.layers.3d");
    return QStringLiteral("globe");
}

std::vector<IdentityRow> identityRows(const records::EVECharacter &character)
{
    std::vector<IdentityRow> rows;
    // The birthday row comes first when present, so there are one or two rows and the ID row is
    // always last.
    if (character.birthday)
        rows.push_back({QStringLiteral("Born"), records::abbreviatedDateText(*character.birthday)});
    // `QString::number` writes plain digits with no grouping.
    rows.push_back({QStringLiteral("Character ID"), QString::number(character.id)});
    return rows;
}

} // namespace views
