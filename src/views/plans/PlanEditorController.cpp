#include "views/plans/PlanEditorController.h"

#include <cmath>

#include <QClipboard>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMimeData>
#include <QtConcurrent>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "planning/FittingParser.h"
#include "planning/PlanPrerequisites.h"
#include "planning/PlansStore.h"
#include "platform/Clock.h"
#include "staticdata/SDEService.h"

namespace views::plans {

namespace {

constexpr double SecondsPerDay = 86400;

} // namespace

PlanEditorController::PlanEditorController(app::AppState &state, std::optional<QUuid> planID, TablesSource tables,
                                           QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_planID(std::move(planID))
    , m_tables(std::move(tables))
{
    if (!m_tables)
        m_tables = [&state] { return planning::skillTables(state.sde().tables()); };
}

PlanEditorController::~PlanEditorController() = default;

void PlanEditorController::load()
{
    loadPlan();
    const auto owner = character();
    if (!m_workingPlan || !owner)
        return;
    const qint64 id = owner->id;
    const bool complete = m_state.skillsData.get().contains(id) && m_state.charAttrs.get().contains(id)
        && m_state.charImplants.get().contains(id);
    if (complete) {
        revalidatePendingPrerequisites(id);
        return;
    }
    // The editor is usable while the loader runs; the revalidation reads the plan as
    // it is when the loader returns, and is dropped with the window.
    QCoro::connect(m_state.loadSkills(*owner), this, [this, id] { revalidatePendingPrerequisites(id); });
}

void PlanEditorController::loadPlan()
{
    m_workingPlan.reset();
    if (m_planID) {
        const auto &all = m_state.plansStore().plansByCharacter();
        for (auto list = all.cbegin(); list != all.cend() && !m_workingPlan; ++list) {
            for (const auto &plan : *list) {
                if (plan.id == *m_planID) {
                    m_workingPlan = plan;
                    m_nameDraft = plan.name;
                    break;
                }
            }
        }
    }
    emit changed();
}

std::optional<records::EVECharacter> PlanEditorController::character() const
{
    if (!m_workingPlan)
        return std::nullopt;
    for (const auto &candidate : m_state.characters.get()) {
        if (candidate.id == m_workingPlan->characterID)
            return candidate;
    }
    return std::nullopt;
}

planning::SkillTables PlanEditorController::tables() const
{
    return m_tables();
}

planning::CharacterInputs PlanEditorController::characterInputs() const
{
    planning::CharacterInputs inputs;
    const auto owner = character();
    if (!owner)
        return inputs;
    const qint64 id = owner->id;
    const auto &skills = m_state.skillsData.get();
    if (const auto found = skills.constFind(id); found != skills.cend())
        inputs.skills = *found;
    const auto &attributes = m_state.charAttrs.get();
    if (const auto found = attributes.constFind(id); found != attributes.cend()) {
        inputs.attributes = planning::AttributeSet{found->charisma, found->intelligence, found->memory,
                                                   found->perception, found->willpower};
        inputs.bonusRemaps = found->bonusRemaps.value_or(0);
    }
    const auto &implants = m_state.charImplants.get();
    if (const auto found = implants.constFind(id); found != implants.cend())
        inputs.implants.assign(found->begin(), found->end());
    return inputs;
}

planning::PlanEvaluationContext PlanEditorController::context() const
{
    if (!m_workingPlan)
        return {};
    return planning::evaluationContext(*m_workingPlan, characterInputs(), m_assumptions, tables());
}

bool PlanEditorController::hasQueue() const
{
    const auto owner = character();
    if (!owner)
        return false;
    const auto &queues = m_state.skillQueue.get();
    const auto found = queues.constFind(owner->id);
    return found != queues.cend() && !found->empty();
}

void PlanEditorController::setNameDraft(const QString &draft)
{
    if (draft == m_nameDraft)
        return;
    m_nameDraft = draft;
    emit changed();
}

void PlanEditorController::setBrowserSearch(const QString &search)
{
    if (search == m_browserSearch)
        return;
    m_browserSearch = search;
    emit changed();
}

void PlanEditorController::setGroupExpanded(const QString &group, bool expanded)
{
    if (expanded)
        m_expandedGroups.insert(group);
    else
        m_expandedGroups.remove(group);
    emit changed();
}

void PlanEditorController::setSelectedEntries(QSet<QUuid> selection)
{
    if (selection == m_selectedEntries)
        return;
    m_selectedEntries = std::move(selection);
    emit changed();
}

void PlanEditorController::setAssumptions(const planning::EditorAssumptions &assumptions)
{
    m_assumptions = assumptions;
    emit changed();
}

void PlanEditorController::setBonusRemapThresholdDays(qint64 days)
{
    if (days == m_thresholdDays)
        return;
    m_thresholdDays = days;
    emit changed();
}

void PlanEditorController::commit(records::SkillPlan plan)
{
    m_workingPlan = plan;
    m_state.plansStore().save(plan);
    emit changed();
}

void PlanEditorController::addSkill(qint64 typeID, qint64 level)
{
    if (level < 1 || level > 5 || !m_workingPlan)
        return;
    records::SkillPlan plan = *m_workingPlan;
    auto known = planning::knownLevels(context().trainedLevels, plan.entries);
    planning::appendWithPrerequisites(typeID, level, plan.entries, known, tables().prerequisites);
    commit(std::move(plan));
}

void PlanEditorController::deleteEntries(const QList<qsizetype> &offsets)
{
    if (!m_workingPlan)
        return;
    auto kept = planning::entriesAfterDelete(m_workingPlan->entries, offsets, context().trainedLevels,
                                             tables().prerequisites);
    if (!kept)
        return;
    records::SkillPlan plan = *m_workingPlan;
    plan.entries = std::move(*kept);
    commit(std::move(plan));
}

void PlanEditorController::moveEntries(const QList<qsizetype> &offsets, qsizetype destination)
{
    if (!m_workingPlan)
        return;
    auto moved = planning::entriesAfterMove(m_workingPlan->entries, offsets, destination, context().trainedLevels,
                                            tables().prerequisites);
    if (!moved)
        return;
    records::SkillPlan plan = *m_workingPlan;
    plan.entries = std::move(*moved);
    commit(std::move(plan));
}

void PlanEditorController::clearRemaps()
{
    if (!m_workingPlan)
        return;
    records::SkillPlan plan = *m_workingPlan;
    plan.initialMapping.reset();
    plan.remapPoints.clear();
    commit(std::move(plan));
}

void PlanEditorController::commitRename()
{
    if (!m_workingPlan || m_nameDraft == m_workingPlan->name || planning::trimHorizontal(m_nameDraft).isEmpty())
        return;
    records::SkillPlan plan = *m_workingPlan;
    plan.name = m_nameDraft;
    commit(std::move(plan));
}

void PlanEditorController::revalidatePendingPrerequisites(qint64 characterID)
{
    if (!m_workingPlan || !m_workingPlan->pendingPrereqRevalidation)
        return;
    const auto &skills = m_state.skillsData.get();
    const auto found = skills.constFind(characterID);
    if (found == skills.cend())
        return;
    records::SkillPlan plan = *m_workingPlan;
    plan.entries = planning::rebuildEntriesWithPrerequisites(plan.entries, planning::trainedSkills(*found).levels,
                                                             tables().prerequisites);
    plan.pendingPrereqRevalidation = false;
    commit(std::move(plan));
}

void PlanEditorController::importQueue()
{
    const auto owner = character();
    if (!m_workingPlan || !owner)
        return;
    const auto queue = m_state.skillQueue.get().value(owner->id);
    if (queue.empty())
        return;
    records::SkillPlan plan = *m_workingPlan;
    auto known = planning::knownLevels(context().trainedLevels, plan.entries);
    planning::appendQueue(plan.entries, known, queue, tables().prerequisites);
    commit(std::move(plan));
}

QString PlanEditorController::planText() const
{
    if (!m_workingPlan)
        return {};
    return planning::planText(m_workingPlan->entries, tables().typeInfo);
}

void PlanEditorController::copyPlanToClipboard() const
{
    const QString text = planText();
    if (text.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void PlanEditorController::pastePlanText(const QString &text)
{
    if (text.trimmed().isEmpty() || !m_workingPlan)
        return;
    const planning::SkillTables skillTables = tables();
    records::SkillPlan plan = *m_workingPlan;
    auto known = planning::knownLevels(context().trainedLevels, plan.entries);
    planning::appendPlanText(plan.entries, known, text, planning::planTextNameIndex(skillTables),
                             skillTables.prerequisites);
    commit(std::move(plan));
}

void PlanEditorController::pastePlanFromClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    pastePlanText(data->text());
}

double PlanEditorController::secondsUntilAnnualRemap() const
{
    if (!m_workingPlan)
        return 0;
    const auto &attributes = m_state.charAttrs.get();
    const auto found = attributes.constFind(m_workingPlan->characterID);
    if (found == attributes.cend() || !found->accruedRemapCooldownDate)
        return 0;
    const double seconds = static_cast<double>(m_state.clock().now().msecsTo(*found->accruedRemapCooldownDate)) / 1000.0;
    return std::isnan(seconds) || seconds <= 0 ? 0.0 : seconds;
}

void PlanEditorController::runOptimization()
{
    if (!m_workingPlan || m_workingPlan->entries.empty() || m_isOptimizing)
        return;
    const records::SkillPlan source = *m_workingPlan;
    const planning::CharacterInputs inputs = characterInputs();
    const planning::SkillTables skillTables = tables();
    const planning::PlanEvaluationContext evaluation = context();
    const planning::AttributeSet bonus = evaluation.bonus;
    const planning::AttributeSet base = evaluation.breakdown.base;
    const double threshold = static_cast<double>(std::max<qint64>(0, m_thresholdDays)) * SecondsPerDay;
    const double untilAnnual = secondsUntilAnnualRemap();
    const qint64 remaps = evaluation.bonusRemapsAvailable;
    const planning::LevelTable trained = evaluation.trainedLevels;
    const planning::SkillPointTable skillSP = evaluation.skillSP;

    m_isOptimizing = true;
    emit changed();
    // The watcher is a child: a controller destroyed while the optimiser runs takes
    // it along, so the result then reaches nothing.
    auto *watcher = new QFutureWatcher<std::optional<planning::MultiSegmentResult>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, source, inputs, bonus, skillTables] {
        watcher->deleteLater();
        finishOptimization(source, watcher->result(), inputs, bonus, skillTables);
    });
    watcher->setFuture(QtConcurrent::run([entries = source.entries, trained, skillSP, bonus, skillTables, base, remaps,
                                          threshold, untilAnnual] {
        return planning::MultiSegmentRemapOptimizer::optimize(entries, trained, skillSP, bonus, skillTables.skillAttrs,
                                                              skillTables.skillRanks, skillTables.prerequisites, base,
                                                              remaps, threshold, untilAnnual);
    }));
}

void PlanEditorController::finishOptimization(const records::SkillPlan &source,
                                              std::optional<planning::MultiSegmentResult> result,
                                              const planning::CharacterInputs &inputs,
                                              const planning::AttributeSet &bonus,
                                              const planning::SkillTables &skillTables)
{
    m_isOptimizing = false;
    if (result && m_workingPlan && m_workingPlan->id == source.id) {
        const auto evaluation = planning::evaluationContext(source, inputs, {}, skillTables);
        OptimizationSnapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.currentMapping = evaluation.breakdown.base;
        snapshot.currentSeconds = planning::totalSeconds(planning::evaluatePlanEntries(
            source.entries, evaluation.trainedLevels, evaluation.skillSP, skillTables.skillAttrs,
            skillTables.skillRanks, evaluation.breakdown.base + bonus));
        snapshot.bonusRemapsAvailable = inputs.bonusRemaps;
        snapshot.bonusThresholdDays = m_thresholdDays;
        for (const auto &entry : result->reorderedEntries) {
            if (!snapshot.typeNames.contains(entry.typeID))
                snapshot.typeNames.insert(entry.typeID,
                                          skillTables.typeInfo.contains(entry.typeID)
                                              ? skillTables.typeInfo.value(entry.typeID).name
                                              : QStringLiteral("Unknown Skill"));
        }
        snapshot.result = std::move(*result);
        snapshot.sourcePlan = source;
        m_snapshot = std::move(snapshot);
    }
    emit changed();
    emit optimizationFinished();
}

void PlanEditorController::dismissOptimization()
{
    if (!m_snapshot)
        return;
    m_snapshot.reset();
    emit changed();
}

ApplyOutcome PlanEditorController::applyOptimization(const OptimizationSnapshot &snapshot)
{
    if (!m_workingPlan || m_workingPlan->id != snapshot.sourcePlan.id)
        return ApplyOutcome::NotHeld;
    if (!planning::hasSameSchedule(snapshot.sourcePlan, *m_workingPlan))
        return ApplyOutcome::Stale;
    commit(planning::withScheduleApplied(*m_workingPlan, snapshot.result));
    return ApplyOutcome::Applied;
}

} // namespace views::plans
