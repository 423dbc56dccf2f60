/*
 * Computes how long each step of a skill plan takes and how many skill points it needs, then
 * totals and formats those figures and sizes an injector budget. Every evaluation walks the steps
 * in order over a copy of the trained levels, so each step starts from the level earlier steps
 * reached. Plans with remap data switch the attribute mapping before the marked steps. The
 * injector search tries each count of large injectors topped up with small ones and keeps the
 * cheapest combination.
 */
#include "planning/PlanEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "planning/SafeArithmetic.h"
#include "records/SkillTexts.h"

namespace planning {

namespace {

// One step of either evaluation; `tracked` holds the levels reached so far.
PlanEvaluatedEntry evaluateStep(const SkillPlanEntry &step, LevelTable &tracked, const SkillPointTable &skillSP,
                                const SkillAttributeTable &skillAttributes, const RankTable &skillRanks,
                                const AttributeSet &mapping)
{
    // An untrained skill starts at 0 and an unknown rank counts as 1.
    const qint64 from = tracked.value(step.typeID, 0);
    const qint64 rank = skillRanks.value(step.typeID, 1);
    const staticdata::SkillAttributes pair = skillAttributes.value(step.typeID);
    const qint64 to = step.level;

    PlanEvaluatedEntry row{step.id, step.typeID, from, to, 0, pair.primary, pair.secondary, 0.0};
    // A step at or below the level already reached costs nothing and leaves tracked unchanged.
    if (from >= to)
        return row;

    // Training starts from the higher of the level's threshold and the points already held, so a
    // partly trained level costs only the rest. Example: rank 1 from level 1 to 2 needs
    // ceil(250·2^2.5) = 1415 points, so with 300 held the delta is 1115.
    qint64 startSP = levelSP(from, rank);
    if (const auto known = skillSP.constFind(step.typeID); known != skillSP.cend())
        startSP = std::max(startSP, *known);
    const qint64 delta = saturatingSub(levelSP(to, rank), startSP);
    if (delta > 0) {
        const double rate = trainingRate(mapping, pair.primary, pair.secondary);
        row.spDelta = delta;
        // The rate is points per minute, hence the factor 60; a rate of 0 or below gives infinity,
        // which makes any total that includes the step infinite.
        row.seconds = rate > 0 ? static_cast<double>(delta) / rate * 60.0 : std::numeric_limits<double>::infinity();
    }
    // Recorded even when the delta is 0, so later steps of this skill start from here.
    tracked.insert(step.typeID, to);
    return row;
}

const QString NotFinite = QStringLiteral("—");

} // namespace

qint64 levelSP(qint64 level, qint64 rank)
{
    // A non-positive level or rank costs 0; levels above 5 cost as much as level 5.
    if (level <= 0 || rank <= 0)
        return 0;
    const qint64 capped = std::min<qint64>(level, 5);
    // 250·rank·2^(2.5·(level−1)), rounded up: rank 1 at level 3 is 250·32 = 8000.
    const double exact = static_cast<double>(rank) * 250.0 * std::pow(2.0, 2.5 * static_cast<double>(capped - 1));
    return truncatedToInt64(std::ceil(exact));
}

double trainingRate(const AttributeSet &mapping, qint64 primaryID, qint64 secondaryID)
{
    // The secondary attribute counts half: primary 27 and secondary 21 give 37.5 points per
    // minute.
    return static_cast<double>(mapping.byAttributeID(primaryID))
        + 0.5 * static_cast<double>(mapping.byAttributeID(secondaryID));
}

TrainedSkills trainedSkills(const records::EVESkillsData &skills)
{
    TrainedSkills trained;
    for (const auto &skill : skills.skills) {
        // For duplicate skill ids, the highest level and the highest point count are kept
        // separately, so the two may come from different records.
        const auto keepHigher = [id = skill.id](QHash<qint64, qint64> &table, qint64 value) {
            const auto found = table.find(id);
            if (found == table.end())
                table.insert(id, value);
            else
                *found = std::max(*found, value);
        };
        keepHigher(trained.levels, skill.trainedLevel);
        keepHigher(trained.skillPoints, skill.skillpoints);
    }
    return trained;
}

std::vector<PlanEvaluatedEntry> evaluatePlanEntries(const std::vector<SkillPlanEntry> &entries,
                                                    const LevelTable &trainedLevels, const SkillPointTable &skillSP,
                                                    const SkillAttributeTable &skillAttributes,
                                                    const RankTable &skillRanks, const AttributeSet &attributes)
{
    // Works on a copy so the caller's trained levels stay unchanged.
    LevelTable tracked = trainedLevels;
    std::vector<PlanEvaluatedEntry> rows;
    rows.reserve(entries.size());
    for (const auto &step : entries)
        rows.push_back(evaluateStep(step, tracked, skillSP, skillAttributes, skillRanks, attributes));
    return rows;
}

std::vector<PlanEvaluatedEntry> evaluatePlanWithRemaps(const std::vector<SkillPlanEntry> &entries,
                                                       const LevelTable &trainedLevels, const SkillPointTable &skillSP,
                                                       const SkillAttributeTable &skillAttributes,
                                                       const RankTable &skillRanks, const AttributeSet &bonus,
                                                       const std::optional<AttributeSet> &initialMapping,
                                                       const AttributeSet &attributes,
                                                       const std::vector<PlanRemapPoint> &remapPoints)
{
    QHash<QUuid, AttributeSet> remapBefore;
    for (const auto &point : remapPoints) {
        // Only the first remap point for an entry counts; later ones for the same entry are
        // ignored.
        if (!remapBefore.contains(point.beforeEntryID))
            remapBefore.insert(point.beforeEntryID, point.mapping);
    }
    // Starts from the initial mapping or, without one, the base attributes; each remap replaces
    // the mapping, and the bonus is added anew each time, never accumulated.
    AttributeSet mapping = initialMapping.value_or(attributes) + bonus;
    LevelTable tracked = trainedLevels;
    std::vector<PlanEvaluatedEntry> rows;
    rows.reserve(entries.size());
    for (const auto &step : entries) {
        if (const auto point = remapBefore.constFind(step.id); point != remapBefore.cend())
            mapping = *point + bonus;
        rows.push_back(evaluateStep(step, tracked, skillSP, skillAttributes, skillRanks, mapping));
    }
    return rows;
}

std::vector<PlanEvaluatedEntry> evaluatePlan(const records::SkillPlan &plan, const LevelTable &trainedLevels,
                                             const SkillPointTable &skillSP, const SkillAttributeTable &skillAttributes,
                                             const RankTable &skillRanks, const AttributeSet &attributes,
                                             const AttributeSet &bonus)
{
    // Plans without remap data take the single-mapping path with the bonus folded in once.
    if (plan.remapPoints.empty() && !plan.initialMapping)
        return evaluatePlanEntries(plan.entries, trainedLevels, skillSP, skillAttributes, skillRanks, attributes + bonus);
    return evaluatePlanWithRemaps(plan.entries, trainedLevels, skillSP, skillAttributes, skillRanks, bonus,
                                  plan.initialMapping, attributes, plan.remapPoints);
}

bool trainsUnderSomeMapping(const std::vector<SkillPlanEntry> &entries, const LevelTable &trainedLevels,
                            const SkillPointTable &skillSP, const SkillAttributeTable &skillAttributes,
                            const RankTable &skillRanks)
{
    // Every attribute of every mapping is positive, so a step trains under all of them
    // exactly when it trains under this one.
    const AttributeSet positive{1, 1, 1, 1, 1};
    // isfinite is false when any step's time is infinite, that is, when some step has a
    // non-positive rate under this mapping.
    return std::isfinite(
        totalSeconds(evaluatePlanEntries(entries, trainedLevels, skillSP, skillAttributes, skillRanks, positive)));
}

double totalSeconds(const std::vector<PlanEvaluatedEntry> &rows)
{
    double total = 0;
    for (const auto &row : rows)
        total += row.seconds;
    return total;
}

qint64 totalSkillPoints(const std::vector<PlanEvaluatedEntry> &rows)
{
    qint64 total = 0;
    // Saturates instead of overflowing on huge deltas.
    for (const auto &row : rows)
        total = saturatingAdd(total, row.spDelta);
    return total;
}

QString formatPlanDuration(double seconds)
{
    if (!std::isfinite(seconds))
        return NotFinite;
    if (seconds <= 0)
        return QStringLiteral("0m");
    // Fractions of a second are dropped. Example: 90061 seconds gives "1d 1h 1m", while 86400
    // gives "1d" because minutes are shown only when nonzero or when no larger unit was shown.
    const qint64 whole = truncatedToInt64(seconds);
    QStringList parts;
    if (whole >= 86400)
        parts << QStringLiteral("%1d").arg(whole / 86400);
    if (whole % 86400 >= 3600)
        parts << QStringLiteral("%1h").arg((whole % 86400) / 3600);
    if (whole % 3600 > 59 || parts.isEmpty())
        parts << QStringLiteral("%1m").arg((whole % 3600) / 60);
    return parts.join(u' ');
}

QString formatShortDuration(double seconds)
{
    if (!std::isfinite(seconds))
        return NotFinite;
    if (seconds <= 0)
        return QStringLiteral("0m");
    const qint64 whole = truncatedToInt64(seconds);
    const qint64 days = whole / 86400;
    const qint64 dayRemainder = whole % 86400;
    const qint64 hours = dayRemainder / 3600;
    const qint64 minutes = (whole % 3600) / 60;
    // At most two units: under an hour only minutes; under a day hours, plus minutes when any;
    // otherwise days, plus hours when any. Example: 93900 seconds gives "1d 2h".
    if (whole < 86400) {
        if (whole < 3600)
            return QStringLiteral("%1m").arg(minutes);
        if (whole % 3600 < 60)
            return QStringLiteral("%1h").arg(hours);
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    }
    if (dayRemainder < 3600)
        return QStringLiteral("%1d").arg(days);
    return QStringLiteral("%1d %2h").arg(days).arg(hours);
}

QString formatRemainingDuration(double seconds)
{
    // Only positive infinity shows the dash; NaN and negative values show as zero.
    if (std::isinf(seconds) && seconds > 0)
        return NotFinite;
    if (std::isnan(seconds) || seconds < 0)
        seconds = 0;
    return records::formatDuration(seconds);
}

namespace {

struct InjectorBand
{
    qint64 below; // the band holds totals below this
    qint64 large;
    qint64 small;
};

// Ordered by limit, with yields shrinking as the total grows; e.g. below 5,000,000 a large
// injector gives 500,000 and a small one 100,000.
constexpr InjectorBand Bands[] = {
    {5'000'000, 500'000, 100'000},
    {50'000'000, 400'000, 80'000},
    {80'000'000, 300'000, 60'000},
    {std::numeric_limits<qint64>::max(), 150'000, 30'000},
};

const InjectorBand &bandAt(qint64 total)
{
    for (const auto &band : Bands) {
        if (total < band.below)
            return band;
    }
    // Reached only when the total equals the qint64 maximum.
    return Bands[3];
}

// These caps bound the search's running time and the counts it can return.
constexpr int MaxLarge = 5000;
constexpr qint64 MaxSmall = 50'000;

// Small injectors from `total` until `target`, at most MaxSmall. Within one band every
// injection gives the same, so each band is crossed in one division instead of one
// step per injector; the counts are those of injecting one at a time.
struct SmallRun
{
    qint64 count = 0;
    qint64 total = 0;
};
SmallRun smallInjectorsTo(qint64 total, qint64 target)
{
    SmallRun run{0, total};
    // Example: from 4,950,000 to 5,100,000 the first band needs ceil(50,000/100,000) = 1 injector,
    // reaching 5,050,000, and the next needs ceil(50,000/80,000) = 1, giving 2 injectors and
    // 5,130,000.
    while (run.total < target && run.count < MaxSmall) {
        const InjectorBand &band = bandAt(run.total);
        const qint64 limit = std::min(target, band.below);
        // Only enough injectors to reach the band's limit are taken at this band's yield, since
        // each injection's yield depends on the total before it.
        const qint64 needed = ceilDivide(limit - run.total, band.small);
        const qint64 steps = std::min(needed, MaxSmall - run.count);
        run.total = saturatingAdd(run.total, saturatingMultiply(steps, band.small));
        run.count += steps;
    }
    return run;
}

} // namespace

std::optional<InjectorBudget> injectorBudget(qint64 spNeeded, qint64 currentTotalSP)
{
    // Nothing is needed for zero or negative skill points.
    if (spNeeded < 1)
        return std::nullopt;
    const qint64 target = saturatingAdd(currentTotalSP, spNeeded);

    std::optional<InjectorBudget> best;
    const auto consider = [&](qint64 large, qint64 small, qint64 finalTotal) {
        const qint64 gained = saturatingSub(finalTotal, currentTotalSP);
        const InjectorBudget candidate{large, small, gained, saturatingSub(gained, spNeeded)};
        // Fewer injectors in all wins; ties go to fewer wasted points, and an equal later
        // candidate does not replace an earlier one.
        if (!best || candidate.largeCount + candidate.smallCount < best->largeCount + best->smallCount
            || (candidate.largeCount + candidate.smallCount == best->largeCount + best->smallCount
                && candidate.wastedSP < best->wastedSP)) {
            best = candidate;
        }
    };

    qint64 total = currentTotalSP;
    // Each pass tries the current number of large injectors topped up with small ones, then adds
    // one more large injector at the current total's yield; the first count of large injectors
    // that alone reaches the target ends the search.
    for (int large = 0; large <= MaxLarge; ++large) {
        if (total >= target) {
            consider(large, 0, total);
            break;
        }
        const SmallRun run = smallInjectorsTo(total, target);
        if (run.total >= target)
            consider(large, run.count, run.total);
        total = saturatingAdd(total, bandAt(total).large);
    }
    // Nothing when no combination within the caps reaches the target.
    return best;
}

} // namespace planning
