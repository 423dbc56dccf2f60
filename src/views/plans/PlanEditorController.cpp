/*
 * Holds one plan editor's working copy of a stored plan, keeps it in step with the plans store,
 * and turns each edit into a new copy that is saved at once through commit. The constructor hooks
 * followStore to the store synchronously. That way, a save made by commit comes back as a plan
 * equal to the one held, while a rename or delete made elsewhere replaces or clears the copy.
 * Derived values (character, inputs, evaluation context) are read freshly from AppState and the
 * tables source on every call. Optimisation copies everything it needs, runs on the shared
 * background pool and returns through finishOptimization on this thread as a snapshot.
 * applyOptimization later checks that snapshot against the plan as it stands then.
 */
#include "views/plans/PlanEditorController.h"

#include <cmath>

#include <QClipboard>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMimeData>
#include <QtConcurrent>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "common/BackgroundWorkers.h"
#include "planning/FittingParser.h"
#include "planning/PlanPrerequisites.h"
#include "planning/PlansStore.h"
#include "platform/Clock.h"
#include "staticdata/SDEService.h"

namespace views::plans {

namespace {

// Turns the threshold in days into seconds for the optimiser: the default 7 days gives 604800
// seconds.
constexpr double SecondsPerDay = 86400;

} // namespace

PlanEditorController::PlanEditorController(app::AppState &state, std::optional<QUuid> planID, TablesSource tables,
                                           QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_planID(std::move(planID))
    , m_tables(std::move(tables))
{
    // Without an injected source, the tables are read from AppState's static data on each call;
    // the lambda holds `state` by reference, like m_state.
    if (!m_tables)
        m_tables = [&state] { return planning::skillTables(state.sde().tables()); };
    // Synchronous, so that no edit of the editor can slip in between a change made
    // elsewhere and the editor taking it over.
    m_storeListener = common::ChangeListener(state.plansStore().plansProperty(), [this] { followStore(); });
}

PlanEditorController::~PlanEditorController()
{
    // Lets a run still in progress notice its stop token and end early. Its watcher, a child of
    // this object, goes with the controller, so no result is delivered.
    m_optimizationStop.request_stop();
}

void PlanEditorController::load()
{
    // The plan is loaded first because character() reads the working plan; without a plan or a
    // known character there is nothing to load or revalidate.
    loadPlan();
    const auto owner = character();
    if (!workingPlan() || !owner)
        return;
    const qint64 id = owner->id;
    // All three of skills, attributes and implants must be held. If any one is missing, the whole
    // set is loaded before revalidating.
    const bool complete = m_state.skillsData.contains(id) && m_state.charAttrs.contains(id) && m_state.charImplants.contains(id);
    if (complete) {
        revalidatePendingPrerequisites(id);
        return;
    }
    // The editor is usable while the loader runs; the revalidation reads the plan as
    // it is when the loader returns, and is dropped with the window.
    QCoro::connect(m_state.loadSkills(*owner), this, [this, id] { revalidatePendingPrerequisites(id); });
}

std::optional<records::SkillPlan> PlanEditorController::storedPlan() const
{
    // Without a plan ID the editor never finds a stored plan.
    if (!m_planID)
        return std::nullopt;
    // A linear search over every character's list, since the editor knows only the plan ID; it
    // returns a copy of the first match.
    const auto &all = m_state.plansStore().plansByCharacter();
    for (const auto &list : all) {
        for (const auto &plan : list) {
            if (plan.id == *m_planID)
                return plan;
        }
    }
    return std::nullopt;
}

void PlanEditorController::loadPlan()
{
    auto found = storedPlan();
    // The name draft is set only when the plan exists. The working plan is set in both cases, so a
    // missing plan leaves it empty.
    if (found)
        m_nameDraft.set(found->name);
    m_workingPlan.set(std::move(found));
}

void PlanEditorController::followStore()
{
    const auto &current = m_workingPlan.get();
    // Nothing is held and nothing was deleted, so load has not run yet and there is nothing to
    // follow.
    if (!current && !m_planDeleted.get())
        return; // not loaded yet
    const auto stored = storedPlan();
    if (!stored) {
        // Deleted in the plans list: the editor saves nothing more, since a save
        // would bring the plan back to the list and the disk.
        m_planDeleted.set(true);
        m_workingPlan.set(std::nullopt);
        return;
    }
    if (!current) {
        // Back after all (the store left demo mode): edit it again.
        m_nameDraft.set(stored->name);
        m_workingPlan.set(*stored);
        m_planDeleted.set(false);
        return;
    }
    // The timestamp is copied over, so a stored plan that differs only in modifiedAt counts as
    // equal to the held copy and is taken for the editor's own save.
    records::SkillPlan comparable = *stored;
    comparable.modifiedAt = current->modifiedAt;
    if (comparable == *current)
        return; // the editor's own save
    // Changed elsewhere (a rename in the plans list): the stored plan is the truth. A
    // name the user is typing stays; one left untouched follows the new name.
    if (m_nameDraft.get() == current->name)
        m_nameDraft.set(stored->name);
    m_workingPlan.set(*stored);
}

std::optional<records::EVECharacter> PlanEditorController::character() const
{
    if (!workingPlan())
        return std::nullopt;
    // Matched by the plan's characterID; a plan whose character is not among AppState's characters
    // has none, and the inputs, levels and queue then come out empty.
    for (const auto &candidate : m_state.characters.get()) {
        if (candidate.id == workingPlan()->characterID)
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
    // Each of skills, attributes and implants is filled only when AppState holds it. Missing ones
    // stay at their defaults, and bonusRemaps falls back to 0.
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

planning::LevelTable PlanEditorController::trainedLevels() const
{
    const auto owner = character();
    if (!owner)
        return {};
    const auto &skills = m_state.skillsData.get();
    const auto found = skills.constFind(owner->id);
    // Without loaded skills the table is empty, so every skill counts as untrained.
    return found == skills.cend() ? planning::LevelTable{} : planning::trainedSkills(*found).levels;
}

planning::PlanEvaluationContext PlanEditorController::context() const
{
    const auto &plan = m_workingPlan.get();
    // A default context when no plan is held, so callers need not check.
    if (!plan)
        return {};
    return planning::evaluationContext(*plan, characterInputs(), m_assumptions.get(), tables());
}

bool PlanEditorController::canOptimize() const
{
    const auto &plan = m_workingPlan.get();
    if (!plan || plan->entries.empty())
        return false;
    const planning::SkillTables skillTables = tables();
    const auto inputs = characterInputs();
    // Skills not loaded yet give empty levels and skill points, so the check then treats every
    // skill as untrained.
    const planning::TrainedSkills trained = inputs.skills ? planning::trainedSkills(*inputs.skills) : planning::TrainedSkills{};
    return planning::trainsUnderSomeMapping(plan->entries, trained.levels, trained.skillPoints, skillTables.skillAttrs,
                                            skillTables.skillRanks);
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
    m_nameDraft.set(draft);
}

void PlanEditorController::setBrowserSearch(const QString &search)
{
    m_browserSearch.set(search);
}

void PlanEditorController::setGroupExpanded(const QString &group, bool expanded)
{
    // Returns early when the group's membership already matches, so no mutation and no redraw
    // happen for a repeated call.
    if (m_expandedGroups.get().contains(group) == expanded)
        return;
    m_expandedGroups.mutate([&](QSet<QString> &groups) {
        if (expanded)
            groups.insert(group);
        else
            groups.remove(group);
    });
}

void PlanEditorController::setSelectedEntries(QSet<QUuid> selection)
{
    // A plain member without notification, because nothing redraws from it.
    m_selectedEntries = std::move(selection);
}

void PlanEditorController::setAssumptions(const planning::EditorAssumptions &assumptions)
{
    m_assumptions.set(assumptions);
}

void PlanEditorController::setBonusRemapThresholdDays(qint64 days)
{
    m_thresholdDays.set(days);
}

void PlanEditorController::commit(records::SkillPlan plan)
{
    // Held before the save, so that the store's notification finds its own change.
    m_workingPlan.set(plan);
    m_state.plansStore().save(plan);
}

void PlanEditorController::addSkill(qint64 typeID, qint64 level)
{
    // Levels outside 1 to 5 and calls without a plan are ignored.
    if (level < 1 || level > 5 || !workingPlan())
        return;
    records::SkillPlan plan = *workingPlan();
    // The known levels combine trained and planned ones, and are passed with the tables'
    // prerequisites to appendWithPrerequisites.
    auto known = planning::knownLevels(context().trainedLevels, plan.entries);
    planning::appendWithPrerequisites(typeID, level, plan.entries, known, tables().prerequisites);
    commit(std::move(plan));
}

void PlanEditorController::deleteEntries(const QList<qsizetype> &offsets)
{
    if (!workingPlan())
        return;
    auto kept = planning::entriesAfterDelete(workingPlan()->entries, offsets, context().trainedLevels,
                                             tables().prerequisites);
    // No value means the delete was refused, and then nothing is saved.
    if (!kept)
        return;
    records::SkillPlan plan = *workingPlan();
    plan.entries = std::move(*kept);
    commit(std::move(plan));
}

void PlanEditorController::moveEntries(const QList<qsizetype> &offsets, qsizetype destination)
{
    if (!workingPlan())
        return;
    auto moved = planning::entriesAfterMove(workingPlan()->entries, offsets, destination, context().trainedLevels,
                                            tables().prerequisites);
    // No value means the move was refused, and the plan stays as it is.
    if (!moved)
        return;
    records::SkillPlan plan = *workingPlan();
    plan.entries = std::move(*moved);
    commit(std::move(plan));
}

void PlanEditorController::clearRemaps()
{
    if (!workingPlan())
        return;
    records::SkillPlan plan = *workingPlan();
    // Only the initial mapping and remap points are cleared; the entries and their order stay.
    plan.initialMapping.reset();
    plan.remapPoints.clear();
    commit(std::move(plan));
}

void PlanEditorController::commitRename()
{
    // Nothing is saved for an unchanged name or one that is blank once trimmed. Otherwise the
    // draft is saved as typed, untrimmed.
    if (!workingPlan() || nameDraft() == workingPlan()->name || planning::trimHorizontal(nameDraft()).isEmpty())
        return;
    records::SkillPlan plan = *workingPlan();
    plan.name = nameDraft();
    commit(std::move(plan));
}

void PlanEditorController::revalidatePendingPrerequisites(qint64 characterID)
{
    // Runs only for a plan flagged for revalidation, and needs the character's skills, since they
    // decide which prerequisites are already trained.
    if (!workingPlan() || !workingPlan()->pendingPrereqRevalidation)
        return;
    const auto &skills = m_state.skillsData.get();
    const auto found = skills.constFind(characterID);
    if (found == skills.cend())
        return;
    records::SkillPlan plan = *workingPlan();
    plan.entries = planning::rebuildEntriesWithPrerequisites(plan.entries, planning::trainedSkills(*found).levels,
                                                             tables().prerequisites);
    // The flag is cleared in the same commit, so the rebuild happens once per plan.
    plan.pendingPrereqRevalidation = false;
    commit(std::move(plan));
}

void PlanEditorController::importQueue()
{
    const auto owner = character();
    if (!workingPlan() || !owner)
        return;
    const auto queue = m_state.skillQueue.of(owner->id);
    // An empty or missing queue adds nothing and saves nothing.
    if (queue.empty())
        return;
    records::SkillPlan plan = *workingPlan();
    auto known = planning::knownLevels(context().trainedLevels, plan.entries);
    planning::appendQueue(plan.entries, known, queue, tables().prerequisites);
    commit(std::move(plan));
}

QString PlanEditorController::planText() const
{
    if (!workingPlan())
        return {};
    return planning::planText(workingPlan()->entries, tables().typeInfo);
}

void PlanEditorController::copyPlanToClipboard() const
{
    const QString text = planText();
    if (text.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the text is set, so none of the earlier clipboard content
    // remains.
    clipboard->clear();
    clipboard->setText(text);
}

PasteOutcome PlanEditorController::pastePlanText(const QString &text)
{
    // Blank text is checked before the plan, so blank text without a plan reports NoText.
    if (text.trimmed().isEmpty())
        return PasteOutcome::NoText;
    if (!workingPlan())
        return PasteOutcome::NoPlan;
    const planning::SkillTables skillTables = tables();
    records::SkillPlan plan = *workingPlan();
    const std::size_t before = plan.entries.size();
    auto known = planning::knownLevels(context().trainedLevels, plan.entries);
    const qsizetype read = planning::appendPlanText(plan.entries, known, text,
                                                    planning::planTextNameIndex(skillTables), skillTables.prerequisites);
    const bool added = plan.entries.size() > before;
    // The plan is committed even when nothing was added; the outcome comes only from the entry
    // count and the read count.
    commit(std::move(plan));
    if (added)
        return PasteOutcome::Added;
    // For example, a text whose only line names a level that is already trained reads 1 line but
    // adds nothing, giving AlreadyPlanned; a text naming no skill reads 0, giving NothingRead.
    return read > 0 ? PasteOutcome::AlreadyPlanned : PasteOutcome::NothingRead;
}

PasteOutcome PlanEditorController::pastePlanFromClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Clipboard content without text is passed as an empty string and so reports NoText.
    return pastePlanText(data && data->hasText() ? data->text() : QString());
}

double PlanEditorController::secondsUntilAnnualRemap() const
{
    if (!workingPlan())
        return 0;
    const auto &attributes = m_state.charAttrs.get();
    const auto found = attributes.constFind(workingPlan()->characterID);
    // Without attributes or a cooldown date the remap counts as available now.
    if (found == attributes.cend() || !found->accruedRemapCooldownDate)
        return 0;
    // The clock's milliseconds become seconds, for example 90000000 ms gives 90000 s. NaN or a
    // date already past gives 0.
    const double seconds = static_cast<double>(m_state.clock().now().msecsTo(*found->accruedRemapCooldownDate)) / 1000.0;
    return std::isnan(seconds) || seconds <= 0 ? 0.0 : seconds;
}

void PlanEditorController::runOptimization()
{
    // No run for an empty plan or while a run is in progress.
    if (!workingPlan() || workingPlan()->entries.empty() || isOptimizing())
        return;
    // Every input is copied here on the calling thread, so the worker reads none of the
    // controller's or AppState's state.
    const records::SkillPlan source = *workingPlan();
    const planning::CharacterInputs inputs = characterInputs();
    const planning::SkillTables skillTables = tables();
    const planning::PlanEvaluationContext evaluation = context();
    const planning::AttributeSet bonus = evaluation.bonus;
    const planning::AttributeSet base = evaluation.breakdown.base;
    // A negative threshold is clamped to 0 days before conversion.
    const double threshold = static_cast<double>(std::max<qint64>(0, bonusRemapThresholdDays())) * SecondsPerDay;
    const double untilAnnual = secondsUntilAnnualRemap();
    const qint64 remaps = evaluation.bonusRemapsAvailable;
    const planning::LevelTable trained = evaluation.trainedLevels;
    const planning::SkillPointTable skillSP = evaluation.skillSP;

    // Stops any earlier run and starts a fresh source, so the new token is not already stopped.
    m_optimizationStop.request_stop();
    m_optimizationStop = std::stop_source();
    m_isOptimizing.set(true);
    // The watcher is a child: a controller destroyed while the optimiser runs takes
    // it along, so the result then reaches nothing.
    auto *watcher = new QFutureWatcher<std::optional<planning::MultiSegmentResult>>(this);
    // Source, inputs, bonus and tables are captured by value, so finishing works from the state
    // the run started from even if the plan changed meanwhile.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, source, inputs, bonus, skillTables] {
        watcher->deleteLater();
        finishOptimization(source, watcher->result(), inputs, bonus, skillTables);
    });
    // The worker lambda holds only copies and the stop token, never `this`.
    auto optimize = [entries = source.entries, trained, skillSP, bonus, skillTables, base, remaps, threshold,
                     untilAnnual, stop = m_optimizationStop.get_token()] {
        return planning::MultiSegmentRemapOptimizer::optimize(entries, trained, skillSP, bonus, skillTables.skillAttrs,
                                                              skillTables.skillRanks, skillTables.prerequisites, base,
                                                              remaps, threshold, untilAnnual, stop);
    };
    watcher->setFuture(QtConcurrent::run(&common::backgroundWorkers(), std::move(optimize)));
}

void PlanEditorController::finishOptimization(const records::SkillPlan &source,
                                              std::optional<planning::MultiSegmentResult> result,
                                              const planning::CharacterInputs &inputs,
                                              const planning::AttributeSet &bonus,
                                              const planning::SkillTables &skillTables)
{
    // The flag is cleared in every case, including a run that returned no result.
    m_isOptimizing.set(false);
    // A snapshot is made only with a result and while the same plan is still held. A plan replaced
    // or deleted meanwhile gets none.
    if (result && workingPlan() && workingPlan()->id == source.id) {
        // The evaluation passes empty assumptions, so the current time is measured from the source
        // plan under its base mapping plus the bonus from the run.
        const auto evaluation = planning::evaluationContext(source, inputs, {}, skillTables);
        OptimizationSnapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.currentMapping = evaluation.breakdown.base;
        snapshot.currentSeconds = planning::totalSeconds(planning::evaluatePlanEntries(
            source.entries, evaluation.trainedLevels, evaluation.skillSP, skillTables.skillAttrs,
            skillTables.skillRanks, evaluation.breakdown.base + bonus));
        snapshot.bonusRemapsAvailable = inputs.bonusRemaps;
        snapshot.bonusThresholdDays = bonusRemapThresholdDays();
        // Each type ID is named once; an ID absent from the type info is shown as "Unknown Skill".
        for (const auto &entry : result->reorderedEntries) {
            if (!snapshot.typeNames.contains(entry.typeID))
                snapshot.typeNames.insert(entry.typeID,
                                          skillTables.typeInfo.contains(entry.typeID)
                                              ? skillTables.typeInfo.value(entry.typeID).name
                                              : QStringLiteral("Unknown Skill"));
        }
        snapshot.result = std::move(*result);
        snapshot.sourcePlan = source;
        m_snapshot.set(std::move(snapshot));
    }
    // Emitted whether or not a snapshot was made, so a waiting view always learns the run ended.
    emit optimizationFinished();
}

void PlanEditorController::dismissOptimization()
{
    // Returns early when no snapshot is held, so nothing is set.
    if (!optimizationSnapshot())
        return;
    m_snapshot.set(std::nullopt);
}

ApplyOutcome PlanEditorController::applyOptimization(const OptimizationSnapshot &snapshot)
{
    // NotHeld when the editor holds no plan or a different one than the snapshot was made for.
    if (!workingPlan() || workingPlan()->id != snapshot.sourcePlan.id)
        return ApplyOutcome::NotHeld;
    // Stale when the schedule has changed since the run, so a result for an earlier order is never
    // written over a newer one.
    if (!planning::hasSameSchedule(snapshot.sourcePlan, *workingPlan()))
        return ApplyOutcome::Stale;
    commit(planning::withScheduleApplied(*workingPlan(), snapshot.result));
    return ApplyOutcome::Applied;
}

} // namespace views::plans
