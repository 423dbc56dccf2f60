/*
 * Pure helpers that turn an optimiser result into the suggestion sheet's wording and figures. Each
 * one depends only on its arguments. The number of segments decides the title and the summary. For
 * each segment they give the remap label, the skill range and the attribute values. They also
 * compute the clamped time saved and whether the mid-plan saving line is shown.
 */
#include "views/plans/OptimizationSheetTexts.h"

#include <cmath>

#include <QStringList>

#include "planning/PlanEditing.h"

namespace views::plans {

using planning::PrecedingRemap;

// Zero or one segment means a single mapping, so only two or more segments are called a training
// plan.
QString sheetTitle(const planning::MultiSegmentResult &result)
{
    return result.segments.size() < 2 ? QStringLiteral("Optimal Attribute Mapping")
                                      : QStringLiteral("Optimal Training Plan");
}

// With three segments, one annual and one bonus remap, and a 30-day threshold, this yields "2
// in-plan remaps:  1 annual + 1 bonus (bonus threshold: 30d).".
QString summaryText(const planning::MultiSegmentResult &result, qint64 bonusThresholdDays)
{
    const std::size_t n = result.segments.size();
    // No segments, or one segment that needs no remap, means only the reorder is left to apply.
    if (n == 0 || (n == 1 && result.segments.front().precedingRemap == PrecedingRemap::None))
        return QStringLiteral("No remaps recommended. Apply to commit the affinity-grouped reorder under your current "
                              "mapping.");
    if (n == 1)
        return QStringLiteral("The plan trains best under a single mapping. Apply to set the recommended starting "
                              "mapping.");
    // Each segment after the first follows a remap, so n segments mean n − 1 remaps.
    const qint64 remaps = static_cast<qint64>(n) - 1;
    QString text = QStringLiteral("%1 in-plan remap%2").arg(remaps).arg(remaps == 1 ? QString() : QStringLiteral("s"));
    QStringList counts;
    if (result.annualRemapsConsumed > 0)
        counts << QStringLiteral("%1 annual").arg(result.annualRemapsConsumed);
    if (result.bonusRemapsConsumed > 0)
        counts << QStringLiteral("%1 bonus").arg(result.bonusRemapsConsumed);
    if (!counts.isEmpty())
        text += QStringLiteral(":  ") + counts.join(QStringLiteral(" + "));
    // The threshold is mentioned only when a bonus remap is actually used and the threshold is
    // positive.
    if (result.bonusRemapsConsumed > 0 && bonusThresholdDays > 0)
        text += QStringLiteral(" (bonus threshold: %1d)").arg(bonusThresholdDays);
    return text + u'.';
}

QString remapLabel(PrecedingRemap remap, std::size_t segmentIndex)
{
    const bool first = segmentIndex == 0;
    switch (remap) {
    case PrecedingRemap::None:
        return first ? QStringLiteral("Initial mapping (no remap)") : QStringLiteral("Same mapping");
    case PrecedingRemap::Bonus:
        return first ? QStringLiteral("Initial mapping (bonus remap)") : QStringLiteral("Bonus remap");
    case PrecedingRemap::Annual:
        return first ? QStringLiteral("Initial mapping (annual remap)") : QStringLiteral("Annual remap");
    }
    // Reached only for a value outside the three enum cases; it yields an empty label.
    return {};
}

QString skillRangeText(const OptimizationSnapshot &snapshot, const planning::PlanSegment &segment)
{
    const auto &entries = snapshot.result.reorderedEntries;
    const auto size = static_cast<qint64>(entries.size());
    // The range must be non-empty and lie inside the reordered entries, with start in [0, end) and
    // end at most the entry count. Otherwise the text is empty rather than out of bounds.
    if (segment.startIndex < 0 || segment.startIndex >= segment.endIndex || segment.endIndex > size)
        return {};
    const auto &first = entries[static_cast<std::size_t>(segment.startIndex)];
    const auto &last = entries[static_cast<std::size_t>(segment.endIndex - 1)];
    // A type missing from typeNames falls back to the word "Skill" before the Roman level.
    const auto name = [&](const records::SkillPlanEntry &entry) {
        return snapshot.typeNames.value(entry.typeID, QStringLiteral("Skill")) + u' '
            + planning::romanNumeral(entry.level);
    };
    // The ends are compared by entry id, so a one-step segment reads "(1 skill)".
    if (first.id == last.id)
        return name(first) + QStringLiteral(" (1 skill)");
    // The count is endIndex − startIndex. For example, start 3 and end 7 shows four skills.
    return name(first) + QStringLiteral(" → ") + name(last) + QStringLiteral(" (")
        + QString::number(segment.endIndex - segment.startIndex) + QStringLiteral(" skills)");
}

// For example, 20 gives "17+3", 15 gives "17−2", and exactly 17 gives "17+0".
QString mappingPillValue(qint64 value)
{
    const qint64 change = value - 17;
    // A fall reads "17−3" (a true minus sign), never "17+-3".
    if (change < 0)
        return QStringLiteral("17\u2212%1").arg(-change);
    return QStringLiteral("17+%1").arg(change);
}

double timeSaved(double currentSeconds, double optimisedSeconds)
{
    const double saving = currentSeconds - optimisedSeconds;
    // A negative saving, or a NaN from undefined inputs, shows as zero. For example, 100 current
    // and 120 optimised gives 0.
    return std::isnan(saving) || saving < 0 ? 0.0 : saving;
}

bool showsMidPlanSaving(const planning::MultiSegmentResult &result)
{
    // Needs two or more segments, and a single-mapping baseline strictly longer than the optimised
    // total.
    return result.segments.size() >= 2 && result.baselineSingleMappingSeconds > result.totalSeconds;
}

} // namespace views::plans
