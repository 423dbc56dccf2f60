#pragma once

#include <functional>
#include <optional>
#include <stop_token>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include "common/Observation.h"
#include "common/Observed.h"
#include "planning/PlanEditing.h"
#include "records/CharacterRecords.h"
#include "records/PlanRecords.h"
#include "views/plans/OptimizationSheetTexts.h"

namespace app {
class AppState;
}

namespace views::plans {

// What a paste of plan text did to the plan.
enum class PasteOutcome {
    Added,
    AlreadyPlanned, // every level it names is trained or planned already
    NothingRead,    // no line names a skill and a level
    NoText,
    NoPlan,
};

// The plan editor's state and operations, without a widget: the working copy of the
// plan, the view state of the window (name draft, browser search, expanded groups,
// selection, attribute assumptions) and every edit. Each edit replaces the working
// copy and saves it at once. The copy follows the store: a change made to the same
// plan elsewhere (a rename in the plans list) is taken over at once, and a plan
// deleted elsewhere leaves the editor with nothing to save. Its state is observed
// like AppState's, so each part of the window redraws only after what it read.
class PlanEditorController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanEditorController)

public:
    // Where the static-data tables come from; by default AppState's static data.
    using TablesSource = std::function<planning::SkillTables()>;

    PlanEditorController(app::AppState &state, std::optional<QUuid> planID, TablesSource tables = {},
                         QObject *parent = nullptr);
    ~PlanEditorController() override;

    // The load: takes the plan from the store, then loads the character's skills,
    // attributes and implants when any is missing, then revalidates a copied plan.
    void load();
    void loadPlan();

    [[nodiscard]] const std::optional<QUuid> &planID() const { return m_planID; }
    // Observed, as every getter of the editor's own state below.
    [[nodiscard]] const std::optional<records::SkillPlan> &workingPlan() const { return m_workingPlan.get(); }
    // The plan was deleted while the editor held it: it holds none and saves nothing
    // (until the store has it again).
    [[nodiscard]] bool isPlanDeleted() const { return m_planDeleted.get(); }
    // The plan's character among AppState's characters (observed).
    [[nodiscard]] std::optional<records::EVECharacter> character() const;
    [[nodiscard]] planning::SkillTables tables() const;
    // What AppState holds of the plan's character (observed).
    [[nodiscard]] planning::CharacterInputs characterInputs() const;
    // The character's trained level per skill; reads only the skills (observed).
    [[nodiscard]] planning::LevelTable trainedLevels() const;
    // The evaluation of the working plan under the assumptions; empty without a plan.
    [[nodiscard]] planning::PlanEvaluationContext context() const;
    // Whether the character has queue items to import (observed).
    [[nodiscard]] bool hasQueue() const;
    // Whether the optimiser can propose a schedule for the working plan: it has steps
    // and every step that adds skill points trains under some mapping.
    [[nodiscard]] bool canOptimize() const;

    // --- view state
    [[nodiscard]] const QString &nameDraft() const { return m_nameDraft.get(); }
    void setNameDraft(const QString &draft);
    [[nodiscard]] const QString &browserSearch() const { return m_browserSearch.get(); }
    void setBrowserSearch(const QString &search);
    [[nodiscard]] const QSet<QString> &expandedGroups() const { return m_expandedGroups.get(); }
    void setGroupExpanded(const QString &group, bool expanded);
    // The steps list owns what is shown selected; this is its report, read by no
    // redraw (not observed).
    [[nodiscard]] const QSet<QUuid> &selectedEntries() const { return m_selectedEntries; }
    void setSelectedEntries(QSet<QUuid> selection);
    [[nodiscard]] const planning::EditorAssumptions &assumptions() const { return m_assumptions.get(); }
    void setAssumptions(const planning::EditorAssumptions &assumptions);
    [[nodiscard]] qint64 bonusRemapThresholdDays() const { return m_thresholdDays.get(); }
    void setBonusRemapThresholdDays(qint64 days);

    // --- edits
    void addSkill(qint64 typeID, qint64 level);
    void deleteEntries(const QList<qsizetype> &offsets);
    void moveEntries(const QList<qsizetype> &offsets, qsizetype destination);
    void clearRemaps();
    void commitRename();
    void revalidatePendingPrerequisites(qint64 characterID);
    void importQueue();
    // The plan text of the working plan; empty when no step has a name.
    [[nodiscard]] QString planText() const;
    // Puts the plan text on the clipboard; leaves it alone when the text is empty.
    void copyPlanToClipboard() const;
    // Appends the skills of a plan text; nothing for blank text.
    PasteOutcome pastePlanText(const QString &text);
    PasteOutcome pastePlanFromClipboard();

    // --- optimisation
    [[nodiscard]] bool isOptimizing() const { return m_isOptimizing.get(); }
    // Runs the optimiser on another thread; its result becomes the snapshot, shown by
    // the suggestion sheet. The result reaches only a controller that still lives; the
    // run is stopped when the controller goes or another run starts.
    void runOptimization();
    [[nodiscard]] const std::optional<OptimizationSnapshot> &optimizationSnapshot() const { return m_snapshot.get(); }
    void dismissOptimization();
    // Applies the snapshot's order and remaps to the working plan when it still is
    // the plan that was optimised.
    ApplyOutcome applyOptimization(const OptimizationSnapshot &snapshot);
    // Seconds until the yearly remap is available: 0 without a date or in the past.
    [[nodiscard]] double secondsUntilAnnualRemap() const;

signals:
    // The optimiser has finished (with or without a suggestion).
    void optimizationFinished();

private:
    void commit(records::SkillPlan plan);
    // The store's plan with the editor's plan ID, under any character.
    [[nodiscard]] std::optional<records::SkillPlan> storedPlan() const;
    void followStore();
    void finishOptimization(const records::SkillPlan &source, std::optional<planning::MultiSegmentResult> result,
                            const planning::CharacterInputs &inputs, const planning::AttributeSet &bonus,
                            const planning::SkillTables &tables);

    app::AppState &m_state;
    std::optional<QUuid> m_planID;
    TablesSource m_tables;
    common::Observed<std::optional<records::SkillPlan>> m_workingPlan;
    common::Observed<bool> m_planDeleted{false};
    common::Observed<QString> m_nameDraft;
    common::Observed<QString> m_browserSearch;
    common::Observed<QSet<QString>> m_expandedGroups;
    QSet<QUuid> m_selectedEntries;
    common::Observed<planning::EditorAssumptions, common::ChangeTest::None> m_assumptions;
    common::Observed<qint64> m_thresholdDays{7};
    common::Observed<bool> m_isOptimizing{false};
    // Stops the optimiser's run in progress: nobody waits for it once the editor
    // closes or starts another.
    std::stop_source m_optimizationStop;
    common::Observed<std::optional<OptimizationSnapshot>, common::ChangeTest::None> m_snapshot;
    common::ChangeListener m_storeListener;
};

} // namespace views::plans
