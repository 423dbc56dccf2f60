/*
 * Turns the stored plans and the loaded character data into what the Plans tab shows: the filtered
 * list, new and copied plans, alert and row texts, each plan's training total and the fitting
 * sheet's feedback. The functions hold no state and touch no widget, so the caller passes in the
 * clock's time and the lookups. The view calls them on every render or command, and the same
 * inputs always give the same result, apart from the fresh IDs of new and copied plans.
 */
#include "views/plans/PlansListData.h"

#include <algorithm>

#include "common/NumberText.h"
#include "planning/AttributeBreakdown.h"
#include "planning/FittingImport.h"
#include "planning/FittingParser.h"
#include "planning/PlanEditing.h"

namespace views::plans {

namespace {

// How many unmatched names the alert lists one per line before it sums up the rest as a count.
constexpr int ListedUnmatched = 15;

} // namespace

QList<records::SkillPlan> filteredPlans(const QList<records::SkillPlan> &plans, const QString &search)
{
    // An empty search hands back the input list as it is, with no copy loop.
    if (search.isEmpty())
        return plans;
    QList<records::SkillPlan> kept;
    for (const auto &plan : plans) {
        // Only the name is searched; the steps and other fields of a plan play no part.
        if (plan.name.contains(search, Qt::CaseInsensitive))
            kept.push_back(plan);
    }
    return kept;
}

std::vector<records::EVECharacter> otherCharacters(const std::vector<records::EVECharacter> &characters,
                                                   qint64 characterID)
{
    std::vector<records::EVECharacter> others;
    // Matching is by ID alone; when no character has `characterID`, every character is returned.
    std::copy_if(characters.begin(), characters.end(), std::back_inserter(others),
                 [characterID](const records::EVECharacter &c) { return c.id != characterID; });
    return others;
}

records::SkillPlan newPlan(qint64 characterID, const QDateTime &now)
{
    records::SkillPlan plan;
    // A fresh random ID, so repeated calls never clash in the store even with the same character
    // and time.
    plan.id = QUuid::createUuid();
    plan.name = QStringLiteral("Untitled Plan");
    plan.characterID = characterID;
    plan.createdAt = now;
    plan.modifiedAt = now;
    return plan;
}

records::SkillPlan copiedPlan(const records::SkillPlan &plan, qint64 characterID, const QDateTime &now)
{
    // Built field by field rather than copied whole, so only the name and the steps carry over and
    // every other field keeps its default.
    records::SkillPlan copy;
    copy.id = QUuid::createUuid();
    copy.name = plan.name;
    copy.characterID = characterID;
    copy.createdAt = now;
    copy.modifiedAt = now;
    copy.entries = plan.entries;
    // The target character's trained skills may differ from the source's, so the steps are flagged
    // for a prerequisite check.
    copy.pendingPrereqRevalidation = true;
    return copy;
}

bool isUsablePlanName(const QString &draft)
{
    // Only the check trims; the draft itself is later stored as typed, surrounding blanks
    // included.
    return !planning::trimHorizontal(draft).isEmpty();
}

QString unmatchedItemsMessage(const QStringList &names)
{
    // `mid(0, 15)` gives every name when there are fewer; with 20 names the alert lists the first
    // 15 and then "… and 5 more". An empty list leaves only the heading.
    QString message = QStringLiteral("The following items aren't in the SDE catalogue and were skipped:\n\n")
        + names.mid(0, ListedUnmatched).join(QLatin1Char('\n'));
    if (names.size() > ListedUnmatched)
        message += QStringLiteral("\n… and %1 more").arg(names.size() - ListedUnmatched);
    return message;
}

QString deletePlanMessage(const QString &name)
{
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D will be permanently deleted.");
}

QString entryCountText(qint64 count)
{
    // Only exactly 1 takes the singular, so 0 reads "0 skills".
    return common::formatNumber(count) + (count == 1 ? QStringLiteral(" skill") : QStringLiteral(" skills"));
}

QString relativeEditText(const QDateTime &when, const QDateTime &now)
{
    // Clamped at zero, so a `when` later than `now` reads "now" instead of a negative age.
    const qint64 seconds = std::max<qint64>(0, when.secsTo(now));
    const auto ago = [](qint64 n, const char *unit) { return QStringLiteral("%1 %2 ago").arg(n).arg(QLatin1String(unit)); };
    constexpr qint64 Minute = 60;
    constexpr qint64 Hour = 60 * Minute;
    constexpr qint64 Day = 24 * Hour;
    if (seconds < 1)
        return QStringLiteral("now");
    if (seconds < Minute)
        return ago(seconds, "sec.");
    if (seconds < Hour)
        return ago(seconds / Minute, "min.");
    if (seconds < Day)
        return ago(seconds / Hour, "hr.");
    // Integer division truncates every unit: 5,400 seconds gives "1 hr. ago", and 2.9 days gives
    // "2 days ago".
    if (seconds < 7 * Day)
        return ago(seconds / Day, seconds / Day == 1 ? "day" : "days");
    // From 7 to 29 days the age is in whole weeks: 20 days gives "2 wk. ago".
    if (seconds < 30 * Day)
        return ago(seconds / (7 * Day), "wk.");
    // Months count as 30 days: 45 days gives "1 mo. ago", and 364 days gives "12 mo. ago".
    if (seconds < 365 * Day)
        return ago(seconds / (30 * Day), "mo.");
    // Years count as 365 days: 800 days gives "2 yr. ago".
    return ago(seconds / (365 * Day), "yr.");
}

std::optional<double> planTotalSeconds(const records::SkillPlan &plan,
                                       const records::EVECharacterAttributes *attributes,
                                       const records::EVESkillsData *skills, const std::vector<qint64> &implants,
                                       const planning::SkillTables &tables)
{
    // No total rather than zero, so a row can tell an unknown time from an empty one.
    if (plan.entries.empty() || !attributes || !skills)
        return std::nullopt;
    // The braced list fills the set in member order, so this order has to follow the order of
    // AttributeSet's members.
    const records::AttributeSet reported{attributes->charisma, attributes->intelligence, attributes->memory,
                                         attributes->perception, attributes->willpower};
    // An accelerator's share is left out: the total is what the plan takes without one.
    const planning::AttributeBreakdown breakdown =
        planning::attributeBreakdown(reported, implants, tables.implantBonuses, tables.implantAllAttrs);
    const planning::TrainedSkills trained = planning::trainedSkills(*skills);
    // The base attributes and the implant bonus from the breakdown are passed separately, so the
    // accelerator's share stays out.
    return planning::totalSeconds(planning::evaluatePlan(plan, trained.levels, trained.skillPoints, tables.skillAttrs,
                                                         tables.skillRanks, breakdown.base, breakdown.implantBonus));
}

FittingFeedback fittingFeedback(const QString &text)
{
    FittingFeedback feedback;
    const auto fitting = planning::parseEFTFitting(text);
    if (!fitting) {
        // Blank text gives no feedback at all; non-blank text that doesn't parse is reported as a
        // missing header.
        feedback.kind = text.trimmed().isEmpty() ? FittingFeedback::Kind::None : FittingFeedback::Kind::HeaderMissing;
        feedback.namePlaceholder = QStringLiteral("Plan name");
        return feedback;
    }
    feedback.kind = FittingFeedback::Kind::Parsed;
    feedback.shipName = fitting->shipName;
    feedback.fittingName = fitting->fittingName;
    const qint64 count = fitting->itemNames.size();
    feedback.itemCount = common::itemCountText(count);
    // An empty name is passed in, so the placeholder is the name the import gives when the name
    // field is left empty.
    feedback.namePlaceholder = planning::importPlanName(QString(), *fitting);
    return feedback;
}

} // namespace views::plans
