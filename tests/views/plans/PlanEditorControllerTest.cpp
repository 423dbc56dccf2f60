/*
 * Checks the plan editor controller against a live application state from the fixture: loading,
 * edits, renames, revalidation, clipboard text, the optimiser and following the store. Each test
 * builds an editor through the fixture's controller(), which also loads the plan. It then drives
 * the editor by its public calls and reads the result back both from the editor and from the plans
 * store through stored(). Optimiser runs are asynchronous and go through optimise(), which waits
 * on the finished signal, so the steps after it see a finished snapshot. The loops over edits and
 * renames save the fixture plan afresh first, so every case starts from the same three steps.
 */
#include "views/plans/PlanEditorController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QThreadPool>

#include "common/BackgroundWorkers.h"
#include "views/plans/PlanEditorFixture.h"
#include "support/WaitUntil.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace plan_editor_controller_test {

using namespace plantest;
using views::plans::ApplyOutcome;
using views::plans::PlanEditorController;


// An empty subclass, giving these tests their own suite name over the shared fixture.
class PlanEditorControllerTest : public PlanEditorFixture
{
};

// Runs the optimiser and waits for its answer.
void optimise(PlanEditorController &editor)
{
    // The spy is attached before the run starts, so the finished signal cannot be missed;
    // isOptimizing() must be true right after runOptimization() returns, since the work goes on in
    // the background.
    QSignalSpy finished(&editor, &PlanEditorController::optimizationFinished);
    editor.runOptimization();
    ASSERT_TRUE(editor.isOptimizing());
    // Waits until exactly one finished signal has arrived and fails if it never comes; the
    // optimising flag must be down afterwards.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    ASSERT_FALSE(editor.isOptimizing());
}


TEST_F(PlanEditorControllerTest, LoadsTheStoredPlan)
{
    // An editor with no plan id, or with an id the store does not hold, has no working plan.
    EXPECT_FALSE(controller(std::nullopt)->workingPlan());
    EXPECT_FALSE(controller(QUuid::createUuid())->workingPlan());
    const auto editor = controller(plan.id);
    ASSERT_TRUE(editor->workingPlan());
    EXPECT_EQ(editor->workingPlan()->entries, plan.entries);
    EXPECT_EQ(editor->nameDraft(), plan.name);
    ASSERT_TRUE(editor->character());
    // The character is the one the fixture put into the application state for Pilot.
    EXPECT_EQ(editor->character()->name, QStringLiteral("Aria Solenne"));
}

TEST_F(PlanEditorControllerTest, EditsAreSavedAtOnce)
{
    // The plan holds Caldari Frigate I, II and Science I; Spaceship Command is trained
    // to 3 and Gunnery to 1.
    const struct {
        // Text for SCOPED_TRACE, the edit to run, and the steps expected both in the editor and in
        // the store afterwards.
        const char *why;
        std::function<void(PlanEditorController &)> edit;
        Steps after;
    } cases[] = {
        {"adding a skill appends what it lacks",
         [](PlanEditorController &e) { e.addSkill(CaldariDestroyer, 1); },
         {{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1}, {CaldariFrigate, 3}, {CaldariDestroyer, 1}}},
        {"adding a trained level appends nothing",
         [](PlanEditorController &e) { e.addSkill(SpaceshipCommand, 2); },
         {{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1}}},
        {"a level outside 1 to 5 is ignored", [](PlanEditorController &e) { e.addSkill(Gunnery, 6); },
         {{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1}}},
        {"deleting a level another step needs is refused", [](PlanEditorController &e) { e.deleteEntries({0}); },
         {{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1}}},
        {"deleting the last level", [](PlanEditorController &e) { e.deleteEntries({1}); },
         {{CaldariFrigate, 1}, {Science, 1}}},
        {"moving a step to the top", [](PlanEditorController &e) { e.moveEntries({2}, 0); },
         {{Science, 1}, {CaldariFrigate, 1}, {CaldariFrigate, 2}}},
        {"moving a level above the one before it is refused", [](PlanEditorController &e) { e.moveEntries({1}, 0); },
         {{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1}}},
        {"importing the queue",
         [](PlanEditorController &e) { e.importQueue(); },
         {{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1}, {Gunnery, 2}, {Navigation, 1}}},
        {"pasting plan text", [](PlanEditorController &e) { e.pastePlanText(QStringLiteral("Small Hybrid Turret I")); },
         {{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1}, {SmallHybridTurret, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        state->plansStore().save(plan);
        std::vector<records::EVESkillQueueItem> queue(2);
        // The expected import appends Gunnery II before Navigation I, the reverse of the vector
        // order and matching the order of the ids; Gunnery, trained to 1, has level 2 to add.
        queue[0].id = 1, queue[0].skillID = Navigation, queue[0].finishedLevel = 1;
        queue[1].id = 0, queue[1].skillID = Gunnery, queue[1].finishedLevel = 2;
        state->skillQueue.set({{Pilot, queue}});
        const auto editor = controller(plan.id);
        // Moves the manual clock on from the plan's stored timestamps before the edit is made.
        clock->advance(1000);
        c.edit(*editor);
        // Both the working plan and the store must show the result, so an edit is written without
        // any separate save call.
        EXPECT_EQ(levels(editor->workingPlan()->entries), c.after);
        EXPECT_EQ(levels(stored().entries), c.after);
    }
}

TEST_F(PlanEditorControllerTest, RenameKeepsTheNameAsTyped)
{
    // draft is the text typed into the editor; stored is the name the store must hold afterwards.
    const struct {
        const char *draft;
        const char *stored;
    } cases[] = {{"  ", "Caldari Frigate"}, {"\t\u3000", "Caldari Frigate"}, {" Kestrel ", " Kestrel "}};
    // A draft of only whitespace, including the ideographic space U+3000, leaves the stored name
    // as it was; any other draft is stored untrimmed, and the draft itself is not rewritten.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.draft);
        state->plansStore().save(plan);
        const auto editor = controller(plan.id);
        editor->setNameDraft(QString::fromUtf8(c.draft));
        editor->commitRename();
        EXPECT_EQ(stored().name, QString::fromUtf8(c.stored));
        EXPECT_EQ(editor->nameDraft(), QString::fromUtf8(c.draft));
    }
}

TEST_F(PlanEditorControllerTest, ClearsRemapsAndRevalidatesACopiedPlan)
{
    plan.initialMapping = records::AttributeSet{17, 27, 21, 17, 17};
    plan.remapPoints = {{QUuid::createUuid(), plan.entries[2].id, records::AttributeSet{17, 17, 17, 27, 21}, true}};
    plan.pendingPrereqRevalidation = true;
    plan.entries = steps({{CaldariFrigate, 2}, {SpaceshipCommand, 2}, {CaldariFrigate, 4}});
    state->plansStore().save(plan);

    const auto editor = controller(plan.id);
    editor->load(); // the character's data is there: revalidates at once
    // Revalidation drops the trained Spaceship Command II, inserts the missing levels in order and
    // clears the flag, giving Caldari Frigate I, II, III, IV.
    EXPECT_EQ(levels(stored().entries),
              (Steps{{CaldariFrigate, 1}, {CaldariFrigate, 2}, {CaldariFrigate, 3}, {CaldariFrigate, 4}}));
    EXPECT_FALSE(stored().pendingPrereqRevalidation);

    // Clearing remaps removes both the starting mapping and every remap point, and the store shows
    // it at once.
    editor->clearRemaps();
    EXPECT_FALSE(stored().initialMapping);
    EXPECT_TRUE(stored().remapPoints.empty());
}

TEST_F(PlanEditorControllerTest, CopiesAndPastesThePlanText)
{
    // A known text is placed first, so the check can prove that an editor with no plan leaves the
    // clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("left alone"));
    const auto empty = controller(std::nullopt);
    empty->copyPlanToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("left alone"));

    const auto editor = controller(plan.id);
    editor->copyPlanToClipboard();
    // One line per step, skill name and Roman level, joined by newlines with no trailing newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Caldari Frigate I\nCaldari Frigate II\nScience I"));
    // Pasting back the plan's own text finds every level planned already and changes nothing.
    editor->pastePlanFromClipboard();
    EXPECT_EQ(levels(stored().entries), levels(plan.entries)) << "everything pasted is planned already";
}

TEST_F(PlanEditorControllerTest, AppliesTheOptimisersSuggestion)
{
    const auto editor = controller(plan.id);
    optimise(*editor);
    ASSERT_TRUE(editor->optimizationSnapshot());
    const auto snapshot = *editor->optimizationSnapshot();
    // The snapshot carries the bonus threshold in days, the two bonus remaps from the fixture's
    // attributes, and the skill names the sheet shows.
    EXPECT_EQ(snapshot.bonusThresholdDays, 7);
    EXPECT_EQ(snapshot.bonusRemapsAvailable, 2);
    EXPECT_EQ(snapshot.typeNames.value(CaldariFrigate), QStringLiteral("Caldari Frigate"));
    // Applying writes the optimiser's reordered entries to the store.
    EXPECT_EQ(editor->applyOptimization(snapshot), ApplyOutcome::Applied);
    const auto applied = stored();
    EXPECT_EQ(applied.entries, snapshot.result.reorderedEntries);
    // Evaluated under its new mappings the plan takes what the optimiser said.
    const double total = editor->context().totalSeconds;
    // The tolerance is relative: one millionth of the optimiser's total.
    EXPECT_NEAR(total, snapshot.result.totalSeconds, 1e-6 * snapshot.result.totalSeconds);
}

TEST_F(PlanEditorControllerTest, AStaleSuggestionIsRefused)
{
    const auto editor = controller(plan.id);
    optimise(*editor);
    ASSERT_TRUE(editor->optimizationSnapshot());
    const auto snapshot = *editor->optimizationSnapshot();
    // Adding Gunnery III changes the steps after the snapshot was taken, which makes that snapshot
    // stale.
    editor->addSkill(Gunnery, 3);
    const auto edited = stored();

    EXPECT_EQ(editor->applyOptimization(snapshot), ApplyOutcome::Stale);
    EXPECT_EQ(stored().entries, edited.entries) << "the step added meanwhile stays";

    // A renamed plan still has the same steps: the suggestion fits it.
    optimise(*editor);
    const auto fresh = *editor->optimizationSnapshot();
    // Renaming changes only the name, so the fresh snapshot is still accepted.
    editor->setNameDraft(QStringLiteral("Renamed"));
    editor->commitRename();
    EXPECT_EQ(editor->applyOptimization(fresh), ApplyOutcome::Applied);
}

TEST_F(PlanEditorControllerTest, AClosedEditorGetsNoResult)
{
    // The editor is destroyed while its run is still in the background pool; the test then waits
    // for the pool and delivers posted events and deferred deletions so any late result would
    // arrive, and checks the store still holds the original entries.
    auto editor = controller(plan.id);
    editor->runOptimization();
    ASSERT_TRUE(editor->isOptimizing());
    editor.reset();
    common::backgroundWorkers().waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored().entries, plan.entries);
}

TEST_F(PlanEditorControllerTest, OptimiserInputsFollowTheCharacter)
{
    const auto editor = controller(plan.id);
    const struct {
        const char *why;
        std::optional<QDateTime> cooldown;
        double seconds;
    } cases[] = {
        {"no date: available now", std::nullopt, 0},
        {"two days ahead", Now.addDays(2), 172800},
        {"in the past", Now.addDays(-3), 0},
    };
    // The editor is made once, before the loop, and each case changes the character's attributes
    // in the state, so the editor must read the current value on each call. Two days ahead is 2 ×
    // 86400 = 172800 seconds; a past date or none counts as available now, 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto attributes = state->charAttrs.get();
        attributes[Pilot].accruedRemapCooldownDate = c.cooldown;
        state->charAttrs.set(attributes);
        EXPECT_DOUBLE_EQ(editor->secondsUntilAnnualRemap(), c.seconds);
    }
}

TEST_F(PlanEditorControllerTest, FollowsTheStoredPlan)
{
    const auto editor = controller(plan.id);
    // A draft is typed but not committed before the store renames the plan from outside the
    // editor.
    editor->setNameDraft(QStringLiteral("Half typed"));
    ASSERT_TRUE(state->plansStore().rename(Pilot, plan.id, QStringLiteral("Renamed")));
    EXPECT_EQ(editor->workingPlan()->name, QStringLiteral("Renamed"));
    EXPECT_EQ(editor->nameDraft(), QStringLiteral("Half typed")) << "a name being typed stays";

    // Removing the plan from the store marks the editor's plan deleted and drops its working copy;
    // later edits write nothing.
    state->plansStore().remove(plan);
    EXPECT_TRUE(editor->isPlanDeleted());
    EXPECT_FALSE(editor->workingPlan());
    editor->addSkill(Gunnery, 2);
    EXPECT_FALSE(state->plansStore().plan(Pilot, plan.id)) << "nothing saved";

    // Back in the store (as when demo mode is left): the editor takes it up again.
    state->plansStore().save(plan);
    // Saving the plan back clears the deleted mark and reloads its entries.
    EXPECT_FALSE(editor->isPlanDeleted());
    ASSERT_TRUE(editor->workingPlan());
    EXPECT_EQ(editor->workingPlan()->entries, plan.entries);
}

} // namespace plan_editor_controller_test
