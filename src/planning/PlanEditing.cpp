/*
 * Turns a plan and its character into what the editor shows, and carries out the editor's edits on
 * the plan's steps. evaluationContext reads the character's trained levels and attributes, adds
 * the assumed implant and accelerator bonus, and evaluates every step. The move and delete helpers
 * rebuild the step list and refuse results that break training order. The queue and plan-text
 * helpers append steps with their missing requirements through a caller-held table of known
 * levels. withScheduleApplied writes an optimiser result back onto the plan.
 */
#include "planning/PlanEditing.h"

#include <algorithm>

#include <QRegularExpression>

#include "planning/FittingParser.h"
#include "planning/PlanPrerequisites.h"
#include "staticdata/SDETables.h"

namespace planning {

namespace {

// Indexed by level minus one; romanNumeral and romanLevel both read it, so the two are inverse for
// levels 1 to 5.
const char *const Numerals[] = {"I", "II", "III", "IV", "V"};

// Offsets as a sorted set of valid positions.
std::vector<std::size_t> validOffsets(const QList<qsizetype> &offsets, std::size_t size)
{
    // Sorted and without duplicates so callers can test membership with binary_search; e.g.
    // offsets {3, -1, 3, 0} on five entries give {0, 3}.
    std::vector<std::size_t> result;
    for (const qsizetype offset : offsets) {
        if (offset >= 0 && static_cast<std::size_t>(offset) < size)
            result.push_back(static_cast<std::size_t>(offset));
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace

SkillTables skillTables(const staticdata::SDETables &tables)
{
    // Aggregate initialisation, so the order must follow SkillTables' field order.
    return {tables.skillAttrs(),       tables.skillRanks(),     tables.skillPrereqs(),   tables.typeInfo(),
            tables.publishedTypeIDs(), tables.implantBonuses(), tables.implantAllAttrs()};
}

AttributeSet assumedBonus(const EditorAssumptions &assumptions, const AttributeSet &detectedImplantBonus)
{
    AttributeSet result;
    // With implants excluded, the preset is ignored and the result stays default-constructed
    // before any accelerator is added.
    if (assumptions.includeImplants)
        result = presetBonus(assumptions.implantPreset, detectedImplantBonus);
    // The accelerator's grade is added uniformly on top of the implant part; e.g. preset +3 and a
    // grade giving 2 yield 5 on each attribute.
    if (assumptions.includeAccelerator)
        result = result + records::uniformAttributes(bonus(assumptions.accelerator));
    return result;
}

PlanEvaluationContext evaluationContext(const records::SkillPlan &plan, const CharacterInputs &character,
                                        const EditorAssumptions &assumptions, const SkillTables &tables)
{
    PlanEvaluationContext context;
    // Without skill data, trained levels and skill points stay empty, so every step counts from
    // level 0.
    if (character.skills) {
        TrainedSkills trained = trainedSkills(*character.skills);
        context.trainedLevels = std::move(trained.levels);
        context.skillSP = std::move(trained.skillPoints);
    }
    context.breakdown = attributeBreakdown(character.attributes.value_or(AttributeSet{}), character.implants,
                                           tables.implantBonuses, tables.implantAllAttrs);
    const AttributeSet &base = context.breakdown.base;
    // presetBonus is filled even when implants are excluded, whereas bonus honours both include
    // switches.
    context.presetBonus = presetBonus(assumptions.implantPreset, context.breakdown.implantBonus);
    context.bonus = assumedBonus(assumptions, context.breakdown.implantBonus);
    context.effectiveAttributes = base + context.bonus;
    context.bonusRemapsAvailable = character.bonusRemaps;
    // The base and the bonus go in separately, so a plan's own initial mapping and remap points
    // can replace the base while the bonus still applies.
    context.rows = evaluatePlan(plan, context.trainedLevels, context.skillSP, tables.skillAttrs, tables.skillRanks, base,
                                context.bonus);
    context.deletableMask.reserve(plan.entries.size());
    // One flag per entry, in entry order, each judged against the whole plan and the trained
    // levels.
    for (std::size_t i = 0; i < plan.entries.size(); ++i)
        context.deletableMask.push_back(
            isEntryDeletable(i, plan.entries, context.trainedLevels, tables.prerequisites));
    context.totalSeconds = totalSeconds(context.rows);
    context.spNeeded = totalSkillPoints(context.rows);
    // Without skill data, the injector budget counts from a current total of 0.
    context.injectorBudget = injectorBudget(context.spNeeded, character.skills ? character.skills->totalSP : 0);
    return context;
}

std::vector<SkillPlanEntry> movedEntries(const std::vector<SkillPlanEntry> &entries, const QList<qsizetype> &offsets,
                                         qsizetype destination)
{
    // Entries are split into three lists (unmoved ones before the target, the moved ones, and
    // unmoved ones at or after the target) and rejoined in that order. Example: A B C D E with
    // offsets {3} and destination 1 gives A D B C E. The destination is clamped to 0 through size.
    const auto moving = validOffsets(offsets, entries.size());
    const std::size_t target = static_cast<std::size_t>(std::clamp<qsizetype>(
        destination, 0, static_cast<qsizetype>(entries.size())));
    std::vector<SkillPlanEntry> before;
    std::vector<SkillPlanEntry> moved;
    std::vector<SkillPlanEntry> after;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (std::binary_search(moving.begin(), moving.end(), i))
            moved.push_back(entries[i]);
        else if (i < target)
            before.push_back(entries[i]);
        else
            after.push_back(entries[i]);
    }
    before.insert(before.end(), moved.begin(), moved.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

std::optional<std::vector<SkillPlanEntry>> entriesAfterDelete(const std::vector<SkillPlanEntry> &entries,
                                                              const QList<qsizetype> &offsets,
                                                              const LevelTable &trainedLevels,
                                                              const PrerequisiteTable &prerequisites)
{
    // Invalid and repeated offsets are dropped, so deleting nothing valid returns the plan
    // unchanged.
    const auto removing = validOffsets(offsets, entries.size());
    std::vector<SkillPlanEntry> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!std::binary_search(removing.begin(), removing.end(), i))
            kept.push_back(entries[i]);
    }
    // A plan that was already out of order may always shrink.
    if (isPlanOrderValid(entries, trainedLevels, prerequisites) && !isPlanOrderValid(kept, trainedLevels, prerequisites))
        return std::nullopt;
    return kept;
}

std::optional<std::vector<SkillPlanEntry>> entriesAfterMove(const std::vector<SkillPlanEntry> &entries,
                                                            const QList<qsizetype> &offsets, qsizetype destination,
                                                            const LevelTable &trainedLevels,
                                                            const PrerequisiteTable &prerequisites)
{
    // Unlike a delete, a move is judged on its result alone, so a plan already out of order can
    // only be moved into a valid order.
    auto moved = movedEntries(entries, offsets, destination);
    if (!isPlanOrderValid(moved, trainedLevels, prerequisites))
        return std::nullopt;
    return moved;
}

void appendQueue(std::vector<SkillPlanEntry> &entries, LevelTable &known,
                 const std::vector<records::EVESkillQueueItem> &queue, const PrerequisiteTable &prerequisites)
{
    auto ordered = queue;
    // A copy is sorted by id, which the header treats as queue position; stable_sort keeps items
    // with equal ids in the order given.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    // The same known table is passed for every item, so what one call records is seen by the next.
    for (const auto &item : ordered)
        appendWithPrerequisites(item.skillID, item.finishedLevel, entries, known, prerequisites);
}

QString romanNumeral(qint64 level)
{
    // level - 1 is clamped to 0..4 so any level indexes the table: 0 reads "I" and 7 reads "V".
    return QString::fromLatin1(Numerals[std::clamp<qint64>(level - 1, 0, 4)]);
}

std::optional<qint64> romanLevel(const QString &numeral)
{
    // Upper-casing first makes "iv" and "Iv" read as 4.
    const QString upper = numeral.toUpper();
    for (qint64 level = 1; level <= 5; ++level) {
        if (upper == QLatin1String(Numerals[level - 1]))
            return level;
    }
    return std::nullopt;
}

QString planText(const std::vector<SkillPlanEntry> &entries, const QHash<qint64, staticdata::TypeInfo> &typeInfo)
{
    QStringList lines;
    for (const auto &entry : entries) {
        const auto info = typeInfo.constFind(entry.typeID);
        // Steps whose type has no entry are left out rather than printed blank.
        if (info != typeInfo.cend())
            lines << info->name + u' ' + romanNumeral(entry.level);
    }
    return lines.join(u'\n');
}

QHash<QString, qint64> planTextNameIndex(const SkillTables &tables)
{
    QHash<QString, qint64> index;
    for (auto it = tables.skillAttrs.cbegin(); it != tables.skillAttrs.cend(); ++it) {
        // Only skills that have attributes and are published are indexed. Names are lower-cased so
        // lookups ignore case, and when two skills share a lower-cased name the one iterated later
        // wins.
        if (!tables.publishedTypeIDs.contains(it.key()))
            continue;
        const auto info = tables.typeInfo.constFind(it.key());
        if (info != tables.typeInfo.cend())
            index.insert(info->name.toLower(), it.key());
    }
    return index;
}

qsizetype appendPlanText(std::vector<SkillPlanEntry> &entries, LevelTable &known, const QString &text,
                         const QHash<QString, qint64> &nameIndex, const PrerequisiteTable &prerequisites)
{
    // White space, then capital numeral letters or digits reaching the end of the line:
    // the game lists skills both as "Capital Ships III" and as "Capital Ships 3".
    static const QRegularExpression numeralAtEnd(QStringLiteral("\\s+(?=(?:[IVX]+|[0-9]+)\\s*$)"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    qsizetype read = 0;
    for (const QString &rawLine : splitLines(text)) {
        const QString line = trimHorizontal(rawLine);
        if (line.isEmpty())
            continue;
        // The pattern matches the white space before the trailing numeral through a lookahead, so
        // capturedStart ends the name and capturedEnd starts the numeral; e.g. "Capital Ships III"
        // splits into "Capital Ships" and "III". Letters such as "X" or "VI" match the pattern but
        // give no level, so such lines are skipped.
        const auto match = numeralAtEnd.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = trimHorizontal(QStringView(line).left(match.capturedStart()));
        const QString numeral = trimHorizontal(QStringView(line).mid(match.capturedEnd()));
        auto level = romanLevel(numeral);
        // The digit form counts only as a single character 1 to 5: "3" gives 3, while "03" or "6"
        // give nothing.
        if (!level && numeral.size() == 1 && numeral[0] >= u'1' && numeral[0] <= u'5')
            level = numeral[0].unicode() - u'0';
        if (!level)
            continue;
        const auto typeID = nameIndex.constFind(name.toLower());
        if (typeID == nameIndex.cend())
            continue;
        appendWithPrerequisites(*typeID, *level, entries, known, prerequisites);
        // Counts lines that resolved, however many steps the call appended.
        ++read;
    }
    return read;
}

records::SkillPlan withScheduleApplied(records::SkillPlan plan, const MultiSegmentResult &result)
{
    const auto &reordered = result.reorderedEntries;
    // Tests whether a segment's start index is a position in the reordered entries.
    const auto names = [&](qint64 index) { return index >= 0 && static_cast<std::size_t>(index) < reordered.size(); };
    std::vector<records::PlanRemapPoint> points;
    // Each later segment with a remap becomes a point anchored on the entry at its start, with a
    // new UUID and a flag for bonus remaps; the first segment's remap becomes the initial mapping
    // instead.
    for (std::size_t i = 1; i < result.segments.size(); ++i) {
        const PlanSegment &segment = result.segments[i];
        if (segment.precedingRemap == PrecedingRemap::None || !names(segment.startIndex))
            continue;
        points.push_back({QUuid::createUuid(), reordered[static_cast<std::size_t>(segment.startIndex)].id,
                          segment.mapping, segment.precedingRemap == PrecedingRemap::Bonus});
    }
    // Without a remap at the start the plan trains from the character's own mapping,
    // so an earlier initial mapping must not survive.
    std::optional<AttributeSet> initial;
    if (!result.segments.empty() && result.segments.front().precedingRemap != PrecedingRemap::None)
        initial = result.segments.front().mapping;
    plan.entries = reordered;
    plan.initialMapping = initial;
    plan.remapPoints = std::move(points);
    return plan;
}

bool hasSameSchedule(const records::SkillPlan &source, const records::SkillPlan &current)
{
    // Only the id, entries, initial mapping and remap points are compared; other plan fields may
    // differ.
    return source.id == current.id && source.entries == current.entries
        && source.initialMapping == current.initialMapping && source.remapPoints == current.remapPoints;
}

} // namespace planning
