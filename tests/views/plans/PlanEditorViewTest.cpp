/*
 * Drives the plan editor window through its widgets as a user would, and checks both what it shows
 * and what reaches the plans store. Each test builds a PlanEditorView over the fixture's shared
 * state with open(), which gives the view a fresh PlanEditorController fed by the fixture's skill
 * tables. The test then clicks, types, drags or pastes, and reads the result back through stored()
 * and the controller. The helpers settle() and dragTo() stand in for the event loop and for the
 * platform's drag, so a test settles after each gesture before it reads the store. Tests that loop
 * over cases save the fixture's plan at the start of each one, so every case begins from the same
 * steps.
 */
#include "views/plans/PlanEditorView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSignalSpy>
#include <QTest>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QToolButton>
#include <QTreeView>

#include "views/kit/DrawnTexts.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/ScreenParts.h"
#include "views/plans/EditorFooter.h"
#include "views/plans/OptimizationSuggestionSheet.h"
#include "views/plans/PlanEditorFixture.h"
#include "views/plans/PlanStepsPane.h"
#include "views/plans/PlansView.h"
#include "views/plans/SkillBrowserPane.h"
#include "views/shell/WindowManager.h"
#include "support/WaitUntil.h"

using namespace plantest;
using namespace views::plans;

namespace {

// Drains the event queue several times over, so that events posted while earlier ones are handled,
// such as queued signals between the controller and the view, are also delivered before a test
// reads anything.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Gives the centre of a row's first cell in viewport coordinates, the point a click or drag uses
// to hit that row.
QPoint rowCentre(const QAbstractItemView *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// Presses on a step as a hand would (selecting it unless it is selected) and drags
// what the list has selected to `target` (viewport coordinates): the drag's events
// reach the list as the platform's drag would deliver them.
void dragTo(QAbstractItemView *list, const QPoint &from, const QPoint &target)
{
    QWidget *viewport = list->viewport();
    // The press goes through the list's own mouse handling, so an unselected row becomes the
    // selection while a selected one keeps the whole selection; the mime data below is built from
    // that selection.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Moving past the start-drag distance, with 2 pixels to spare, makes the gesture a drag rather
    // than a click.
    QTest::mouseMove(viewport, from + QPoint(0, QApplication::startDragDistance() + 2));
    settle();
    // The payload is built from the selection the press left, with the same model call a real drag
    // would use; it must outlive the three events that borrow it.
    const std::unique_ptr<QMimeData> data(list->model()->mimeData(list->selectionModel()->selectedIndexes()));
    // Enter is sent at the press point, and move and drop at the target, which is the order the
    // list sees from a real drag.
    QDragEnterEvent enter(from, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(target, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted()) << "the list takes its own steps anywhere";
    QDropEvent drop(target, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    // The drag ate the release; end the press elsewhere.
    QWidget elsewhere;
    QTest::mouseRelease(&elsewhere, Qt::LeftButton);
    // Settling lets the move reach the controller and the store before the caller checks them.
    settle();
}

// The upper edge of a row: a drop there lands in front of it.
QPoint aboveRow(const QAbstractItemView *list, int row)
{
    // 40 pixels in and 3 below the row's top keeps the point inside the row but in its upper part.
    return list->visualRect(list->model()->index(row, 0)).topLeft() + QPoint(40, 3);
}

// Adds open(), which builds an editor for a plan ID; the state, plan, stored() and step helpers
// used below come from PlanEditorFixture.
class PlanEditorViewTest : public PlanEditorFixture
{
protected:
    std::unique_ptr<PlanEditorView> open(std::optional<QUuid> id)
    {
        // The controller reads its skill tables through this callback, which here returns the
        // fixture's tables each time, so the browser and planner know the fixture's skills.
        auto *editor = new PlanEditorController(*state, id, [] { return testsupport::skillTablesFixture(); });
        auto view = std::make_unique<PlanEditorView>(*state, editor);
        // 1100 by 700 is well above the 760 by 480 minimum checked later, so no part of the layout
        // is squeezed.
        view->resize(1100, 700);
        view->show();
        // Settling after show lets the view load the plan and pick its page before the test reads
        // it.
        settle();
        return view;
    }
};


TEST_F(PlanEditorViewTest, ShowsWhatItHas)
{
    // No ID gives the no-plan page, and an ID the store does not have stays on loading, while the
    // fixture's plan opens the editor.
    EXPECT_EQ(open(std::nullopt)->page(), PlanEditorView::Page::NoPlan);
    EXPECT_EQ(open(QUuid::createUuid())->page(), PlanEditorView::Page::Loading);
    const auto view = open(plan.id);
    ASSERT_EQ(view->page(), PlanEditorView::Page::Editor);
    EXPECT_EQ(view->nameField()->text(), plan.name);
    EXPECT_EQ(view->characterLabel()->text(), QStringLiteral("Aria Solenne"));
    EXPECT_FALSE(view->importQueueButton()->isEnabled()) << "no queue";

    // Emptying the characters leaves the open plan without its character, and the view drops back
    // to loading rather than keep editing.
    state->characters.set({});
    QCoreApplication::processEvents();
    EXPECT_EQ(view->page(), PlanEditorView::Page::Loading) << "the plan's character is gone";
}

// At the editor's smallest size a name too long for its field shows its start, cut
// with "…" at its end, while it is not being edited; after an edit at its end it shows
// its start again, and a click near the field's start lands at the name's start.
TEST_F(PlanEditorViewTest, ALongNameShowsItsStartWhileNotEdited)
{
    plan.name = QStringLiteral("Caldari Frigate to Cruisers, with the support skills for fleet work and a few more");
    state->plansStore().save(plan);
    const auto view = open(plan.id);
    view->resize(view->minimumSize());
    settle();
    // The view cannot shrink below 760 by 480, so the name field is at its narrowest here.
    ASSERT_EQ(view->size(), QSize(760, 480));
    QLineEdit *field = view->nameField();
    // This precondition matters: if the name fitted the field, the clipping checks below would
    // prove nothing.
    ASSERT_GT(field->fontMetrics().horizontalAdvance(plan.name), field->width()) << "the name does not fit";
    EXPECT_TRUE(drawn::drawsWithin(*field, plan.name));

    // The window must be active for the field's focus and key clicks to take effect.
    QApplication::setActiveWindow(view.get());
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral(" II"));
    settle();
    EXPECT_EQ(field->text(), plan.name + QStringLiteral(" II")) << "the field edits the whole name";
    field->clearFocus();
    settle();
    EXPECT_TRUE(drawn::drawsWithin(*field, plan.name + QStringLiteral(" II")));

    // 8 pixels from the left at half height is near the field's start, so the cursor must land at
    // 0 or 1 and not in the tail the edit had scrolled to.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, field->height() / 2));
    EXPECT_LE(field->cursorPosition(), 1);
}

TEST_F(PlanEditorViewTest, BrowserAddsToThePlan)
{
    const auto view = open(plan.id);
    // Groups start collapsed, so Spaceship Command is opened through the controller to give
    // Caldari Frigate a row.
    view->controller().setGroupExpanded(QStringLiteral("Spaceship Command"), true);
    settle();
    QTreeView *tree = view->browser()->tree();
    const QModelIndex frigate = view->browser()->shownIndex(CaldariFrigate);
    ASSERT_TRUE(frigate.isValid());
    // The click hits the delegate's control area of the row, the add symbol, rather than the row's
    // text.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      SkillBrowserDelegate::controlRect(tree->visualRect(frigate)).center());
    QMenu *menu = view->browser()->openAddMenu();
    ASSERT_TRUE(menu) << "the add symbol opens the skill's menu";
    const auto actions = menu->actions();
    // There are five entries, where entry i stands for level i + 1: entry 1 is level II, already
    // planned, and entry 3 adds up to IV.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Add up to IV"));
    EXPECT_FALSE(actions[1]->isEnabled()) << "planned to II already";
    EXPECT_TRUE(actions[3]->isEnabled());
    // Triggering IV appends levels III and IV after the plan's existing steps, and II is not added
    // again.
    actions[3]->trigger();
    menu->close();
    settle();
    EXPECT_EQ(levels(stored().entries), (Steps{{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1},
                                               {CaldariFrigate, 3}, {CaldariFrigate, 4}}));
    // addMenu builds a menu that the caller owns. For Caldari Frigate it now shows IV as planned,
    // and for Spaceship Command entry 2, level III, shows as trained.
    const std::unique_ptr<QMenu> after(view->browser()->addMenu(CaldariFrigate));
    EXPECT_FALSE(after->actions()[3]->isEnabled());
    const std::unique_ptr<QMenu> trained(view->browser()->addMenu(SpaceshipCommand));
    EXPECT_FALSE(trained->actions()[2]->isEnabled()) << "trained to III";
}

TEST_F(PlanEditorViewTest, BrowserFiltersAndExpandsInPlace)
{
    const auto view = open(plan.id);
    SkillBrowserPane *browser = view->browser();
    QTreeView *tree = browser->tree();
    // With nothing searched there are six top-level groups, and the first one is collapsed.
    ASSERT_EQ(tree->model()->rowCount(), 6);
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0)));
    // Counts model resets across the whole search and its clearing; the last check expects none.
    QSignalSpy resets(browser->model(), &QAbstractItemModel::modelReset);
    QTest::keyClicks(browser->searchRow()->field(), QStringLiteral("caldari"));
    settle();
    EXPECT_EQ(view->controller().browserSearch(), QStringLiteral("caldari"));
    // Only one group holds skills matching "caldari", and it holds two of them.
    ASSERT_EQ(tree->model()->rowCount(), 1);
    const QModelIndex group = tree->model()->index(0, 0);
    EXPECT_EQ(group.data().toString(), QStringLiteral("Spaceship Command"));
    EXPECT_EQ(tree->model()->rowCount(group), 2);
    EXPECT_TRUE(tree->isExpanded(group)) << "a search opens every group";
    // Clearing the search through its button restores all six groups and the expansion from before
    // the search, which the search had overridden.
    browser->searchRow()->clearButton()->click();
    settle();
    EXPECT_EQ(tree->model()->rowCount(), 6);
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(5, 0))) << "back to the groups the user opened";
    EXPECT_EQ(resets.size(), 0) << "searching filters the rows, it does not rebuild them";
}

TEST_F(PlanEditorViewTest, EachPartRedrawsOnlyWhatChanged)
{
    // Four steps, so removing the first one later leaves rows to renumber.
    plan.entries = steps({{Science, 1}, {Navigation, 1}, {PowerGridManagement, 1}, {SmallHybridTurret, 1}});
    state->plansStore().save(plan);
    const auto view = open(plan.id);
    PlanStepsList *list = view->steps()->list();
    QAbstractItemModel *steps = list->model();
    QAbstractItemModel *browser = view->browser()->model();
    // These spies on both models catch any reset, change or removal that the interaction below
    // causes.
    QSignalSpy stepResets(steps, &QAbstractItemModel::modelReset);
    QSignalSpy stepChanges(steps, &QAbstractItemModel::dataChanged);
    QSignalSpy stepRemovals(steps, &QAbstractItemModel::rowsRemoved);
    QSignalSpy browserResets(browser, &QAbstractItemModel::modelReset);
    QSignalSpy browserChanges(browser, &QAbstractItemModel::dataChanged);

    // Row 1 becomes current and selected; typing into the name afterwards must leave both models
    // quiet.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 1));
    view->nameField()->setFocus();
    QTest::keyClicks(view->nameField(), QStringLiteral(" II"));
    settle();
    // The typed suffix goes into a draft held by the controller, on top of the fixture's plan
    // name.
    EXPECT_EQ(view->controller().nameDraft(), QStringLiteral("Caldari Frigate II"));
    EXPECT_EQ(view->nameField()->text(), QStringLiteral("Caldari Frigate II"));
    EXPECT_EQ(stepResets.size() + stepChanges.size() + stepRemovals.size(), 0)
        << "neither a selection nor a typed name touches the steps";
    EXPECT_EQ(browserResets.size() + browserChanges.size(), 0) << "nor the browser";
    EXPECT_EQ(list->currentIndex().row(), 1);

    // Removing the first step removes its row and renumbers the rest; the current
    // row and the selection stay on their step.
    view->controller().deleteEntries({0});
    settle();
    EXPECT_EQ(stepResets.size(), 0);
    // Exactly one rowsRemoved and no reset means the list shrinks in place, so Navigation moves
    // from row 1 to row 0 and stays current.
    EXPECT_EQ(stepRemovals.size(), 1);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(view->controller().selectedEntries(), QSet<QUuid>{plan.entries[1].id});
    EXPECT_EQ(browserResets.size(), 0);
    EXPECT_EQ(browserChanges.size(), 1) << "only Science's planned level changed";
}

TEST_F(PlanEditorViewTest, ShiftClickExtendsFromTheStepClickedBefore)
{
    // Seven steps, so a range from row 3 to row 5 leaves rows on both sides.
    plan.entries = steps({{Science, 1}, {Navigation, 1}, {PowerGridManagement, 1}, {SmallHybridTurret, 1},
                          {CaldariFrigate, 1}, {Gunnery, 2}, {SpaceshipCommand, 4}});
    state->plansStore().save(plan);
    const auto view = open(plan.id);
    PlanStepsList *list = view->steps()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 3));
    settle();
    // Shift-click extends from the row clicked before, giving rows 3, 4 and 5.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(list, 5));
    settle();
    EXPECT_EQ(view->controller().selectedEntries(),
              (QSet<QUuid>{plan.entries[3].id, plan.entries[4].id, plan.entries[5].id}));

    // Dragging the middle one of them moves all three, and only them.
    dragTo(list, rowCentre(list, 4), aboveRow(list, 0));
    // Rows 3 to 5 land at the front in their old order and the rest keep theirs: 3, 4, 5, 0, 1, 2,
    // 6.
    EXPECT_EQ(levels(stored().entries),
              (Steps{{SmallHybridTurret, 1}, {CaldariFrigate, 1}, {Gunnery, 2}, {Science, 1}, {Navigation, 1},
                     {PowerGridManagement, 1}, {SpaceshipCommand, 4}}));
    // plan.entries still holds the original IDs, so the same three IDs are checked after the move.
    EXPECT_EQ(view->controller().selectedEntries(),
              (QSet<QUuid>{plan.entries[3].id, plan.entries[4].id, plan.entries[5].id}))
        << "the moved steps stay selected";
}

TEST_F(PlanEditorViewTest, DragsMoveExactlyTheChosenSteps)
{
    plan.entries = steps({{Science, 1}, {Navigation, 1}, {PowerGridManagement, 1}, {SmallHybridTurret, 1},
                          {CaldariFrigate, 1}});
    // Reduces a step list to its IDs, so orders are compared by step identity rather than by skill
    // and level.
    const auto ids = [](const std::vector<records::SkillPlanEntry> &entries) {
        std::vector<QUuid> out;
        for (const auto &entry : entries)
            out.push_back(entry.id);
        return out;
    };
    const std::vector<QUuid> original = ids(plan.entries);
    // Spells an expected order as positions in the original list.
    const auto order = [&](std::initializer_list<int> positions) {
        std::vector<QUuid> out;
        for (const int position : positions)
            out.push_back(original[static_cast<std::size_t>(position)]);
        return out;
    };
    const struct {
        const char *why;
        std::vector<int> selected; // ctrl-clicked rows, before the drag
        int pressed;               // the row the drag starts on
        int dropAbove;             // the row the steps are let go above; the row count for the end
        std::vector<QUuid> after;
    } cases[] = {
        {"an unselected step in one gesture", {}, 4, 0, order({4, 0, 1, 2, 3})},
        {"two apart, let go on the upper one's own place", {1, 3}, 1, 1, order({0, 1, 3, 2, 4})},
        {"two apart, let go below the lower one", {1, 3}, 3, 4, order({0, 2, 1, 3, 4})},
        {"two apart, to the end", {0, 2}, 2, 5, order({1, 3, 4, 0, 2})},
        {"on its own place", {}, 2, 2, original},
    };
    // Trace of the third case: rows 1 and 3 are selected, the drag starts on 3 and drops above row
    // 4, so both leave their places and land in front of step 4, giving 0, 2, 1, 3, 4. In the
    // first case the press on unselected row 4 makes it the selection, so it moves alone to the
    // front.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Saving the fixture's plan before each case resets the store to the original order.
        state->plansStore().save(plan);
        const auto view = open(plan.id);
        PlanStepsList *list = view->steps()->list();
        for (const int row : c.selected) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(list, row));
            settle();
        }
        // A row past the last has no rect, so the drop point is placed 6 pixels below the last
        // row's bottom edge, past every step.
        const QPoint target = c.dropAbove < list->model()->rowCount()
            ? aboveRow(list, c.dropAbove)
            : list->visualRect(list->model()->index(c.dropAbove - 1, 0)).bottomLeft() + QPoint(40, 6);
        dragTo(list, rowCentre(list, c.pressed), target);
        // The order must agree in both the store and the controller's working copy.
        EXPECT_EQ(ids(stored().entries), c.after);
        EXPECT_EQ(ids(view->controller().workingPlan()->entries), c.after);
    }
}

TEST_F(PlanEditorViewTest, StepsPaneReportsMovesDeletesAndClears)
{
    plan.initialMapping = records::AttributeSet{17, 27, 21, 17, 17};
    state->plansStore().save(plan);
    const auto view = open(plan.id);
    PlanStepsList *list = view->steps()->list();
    // The start marker from the initial mapping is row 0, so the three steps sit on rows 1 to 3.
    ASSERT_EQ(list->model()->rowCount(), 4);

    // Dragging Science (row 3) to the top of the steps, below the start marker.
    dragTo(list, rowCentre(list, 3), aboveRow(list, 1));
    EXPECT_EQ(levels(stored().entries), (Steps{{Science, 1}, {CaldariFrigate, 1}, {CaldariFrigate, 2}}));

    // A refused drop changes nothing: Caldari Frigate II above I.
    dragTo(list, rowCentre(list, 3), aboveRow(list, 0));
    EXPECT_EQ(levels(stored().entries), (Steps{{Science, 1}, {CaldariFrigate, 1}, {CaldariFrigate, 2}}));

    // The test deletes the returned menu itself after reading its first action.
    QMenu *locked = view->steps()->stepMenu(1);
    EXPECT_FALSE(locked->actions().front()->isEnabled()) << "Caldari Frigate II needs I";
    delete locked;
    // requestDelete takes a step index rather than a row, so 2 removes the last step, Caldari
    // Frigate II, and leaves Science and Caldari Frigate I.
    view->steps()->requestDelete(2);
    settle();
    EXPECT_EQ(levels(stored().entries), (Steps{{Science, 1}, {CaldariFrigate, 1}}));

    // The banner menu's first action removes the initial mapping from the stored plan.
    view->steps()->bannerMenu()->actions().front()->trigger();
    settle();
    EXPECT_FALSE(stored().initialMapping);

    // Deleting both remaining steps empties the plan: the steps pane shows its empty state, and
    // the copy and optimize controls turn off.
    view->controller().deleteEntries({0, 1});
    settle();
    EXPECT_TRUE(view->steps()->showsEmptyState());
    EXPECT_EQ(view->steps()->emptyState()->title(), QStringLiteral("Empty Plan"));
    EXPECT_FALSE(view->copyAction()->isEnabled());
    EXPECT_FALSE(view->optimizeButton()->isEnabled());
}

TEST_F(PlanEditorViewTest, FollowsARenameAndADeleteMadeInThePlansList)
{
    const auto view = open(plan.id);
    // A plans list over the same state, so a change made there reaches the open editor only
    // through what the two share.
    PlansView list(*state);
    list.setCharacter(state->characters.get().front());
    list.show();
    settle();
    // Opens the list's context menu for the stored plan, triggers every action whose text matches,
    // then settles.
    const auto choose = [&](const QString &text) {
        std::unique_ptr<QMenu> menu(list.contextMenu(stored()));
        for (QAction *action : menu->actions())
            if (action->text() == text)
                action->trigger();
        settle();
    };

    choose(QStringLiteral("Rename…"));
    ASSERT_TRUE(list.renameAlert());
    list.renameField()->setText(QStringLiteral("Caldari Battleship"));
    // The alert's buttons are found by object name and clicked as the user would press them.
    list.renameAlert()->findChild<QPushButton *>(QStringLiteral("renameSave"))->click();
    settle();
    EXPECT_EQ(view->nameField()->text(), QStringLiteral("Caldari Battleship")) << "the editor takes the new name";
    // An edit after the rename must save with the new name, not with the editor's older copy.
    view->controller().deleteEntries({2});
    settle();
    EXPECT_EQ(stored().name, QStringLiteral("Caldari Battleship")) << "an edit keeps the new name";
    EXPECT_EQ(levels(stored().entries), (Steps{{CaldariFrigate, 1}, {CaldariFrigate, 2}}));

    choose(QStringLiteral("Delete"));
    ASSERT_TRUE(list.deleteAlert());
    list.deleteAlert()->findChild<QPushButton *>(QStringLiteral("deleteConfirm"))->click();
    settle();
    EXPECT_EQ(view->page(), PlanEditorView::Page::Deleted);
    // After the delete, neither an added skill nor a committed rename may save the plan again.
    view->controller().addSkill(Gunnery, 2);
    view->controller().setNameDraft(QStringLiteral("Back again?"));
    view->controller().commitRename();
    settle();
    EXPECT_FALSE(state->plansStore().plan(Pilot, plan.id)) << "the deleted plan does not come back";
    EXPECT_TRUE(list.showsEmptyState());
}

TEST_F(PlanEditorViewTest, OptimizeWaitsForAPlanThatCanTrain)
{
    // A skill the tables do not know has no attributes, so no mapping trains it.
    plan.entries.push_back({QUuid::createUuid(), 999999, 1});
    state->plansStore().save(plan);
    const auto view = open(plan.id);
    // With an untrainable step, the total reads as a dash and optimizing is off.
    EXPECT_EQ(view->footer()->totalLabel()->text(), QStringLiteral("\u2014"));
    EXPECT_FALSE(view->optimizeButton()->isEnabled());
    // Removing the unknown step, which is the last one, enables optimizing as soon as events are
    // processed.
    view->controller().deleteEntries({static_cast<qsizetype>(plan.entries.size()) - 1});
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->optimizeButton()->isEnabled());
}

TEST_F(PlanEditorViewTest, OptimizeIsOfferedWithoutAnAttributesRecord)
{
    // Clearing the attribute record leaves the plan nothing to train at, yet a remap can still
    // give it attributes.
    state->charAttrs.set({});
    const auto view = open(plan.id);
    EXPECT_EQ(view->footer()->totalLabel()->text(), QStringLiteral("\u2014")) << "nothing trains at 0 attributes";
    ASSERT_TRUE(view->optimizeButton()->isEnabled()) << "a remap still trains the plan";
    QSignalSpy finished(&view->controller(), &PlanEditorController::optimizationFinished);
    view->optimizeButton()->click();
    // Optimizing runs outside the call, so waitUntil polls until the finished signal has fired
    // once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    settle();
    ASSERT_TRUE(view->sheet()) << "the optimiser proposes a schedule";
    EXPECT_FALSE(view->sheet()->snapshot().result.segments.empty());
}

TEST_F(PlanEditorViewTest, PastingPlanTextSaysWhenItAddsNothing)
{
    const auto view = open(plan.id);
    // The fixture's steps as skill and level pairs, which is the expected result when a paste adds
    // nothing.
    const Steps unchanged = levels(plan.entries);
    const struct {
        const char *why;
        const char *text;
        Steps after;
        const char *note; // none: no alert
    } cases[] = {
        {"levels as digits, also after a tab", "Gunnery 3\nNavigation\t1", {{CaldariFrigate, 1}, {CaldariFrigate, 2},
          {Science, 1}, {Gunnery, 2}, {Gunnery, 3}, {Navigation, 1}}, nullptr},
        {"every level planned or trained already", "Caldari Frigate 2\nScience I\nGunnery 1", unchanged,
         "Every skill level in the pasted text is already trained or in this plan."},
        {"no line names a skill", "Gunnery\nNot a skill IV\nGunnery 7", unchanged,
         "No line of the pasted text names a skill and a level, such as \u201CNavigation IV\u201D or "
         "\u201CNavigation 4\u201D."},
        {"no text", " \n", unchanged, "The clipboard holds no text."},
    };
    // In the first case, Gunnery 3 also brings in Gunnery 2 in front of it, and the tab after
    // Navigation reads like a blank. In the third case, a name without a level, an unknown name
    // and level 7 are each rejected.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts again from the fixture's steps, so an earlier case's additions do not
        // count.
        state->plansStore().save(plan);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
        view->pasteAction()->trigger();
        settle();
        EXPECT_EQ(levels(stored().entries), c.after);
        // A null note means the paste must change the plan without raising any alert.
        if (!c.note) {
            EXPECT_FALSE(view->pasteAlert());
            continue;
        }
        ASSERT_TRUE(view->pasteAlert());
        EXPECT_EQ(view->pasteAlert()->informativeText(), QString::fromUtf8(c.note));
        // The alert is closed so the next case starts without one.
        view->pasteAlert()->close();
        settle();
    }
}

TEST_F(PlanEditorViewTest, NarrowWindowsClipNothing)
{
    const auto view = open(plan.id);
    // The view's minimum width is at least that of the widget holding the splitter, so the editor
    // inside is never clipped.
    EXPECT_GE(view->minimumWidth(), view->findChild<QSplitter *>()->parentWidget()->minimumWidth())
        << "the view is never narrower than the editor it shows";
    // Checked at the 760-pixel minimum and at a middle width.
    for (const int width : {760, 900}) {
        SCOPED_TRACE(width);
        view->resize(width, 600);
        settle();
        const auto labels = view->footer()->findChildren<QWidget *>();
        for (QWidget *widget : labels) {
            // Only visible labels and check boxes are checked; each must get its full hinted width
            // and end inside the window.
            if (!widget->isVisibleTo(view.get()) || !(qobject_cast<QLabel *>(widget) || qobject_cast<QCheckBox *>(widget)))
                continue;
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << widget->metaObject()->className() << " "
                                                                     << widget->property("text").toString().toStdString();
            EXPECT_LE(widget->mapTo(view.get(), QPoint(widget->width(), 0)).x(), view->width()) << "inside the window";
        }
    }
}

TEST_F(PlanEditorViewTest, FooterFollowsTheAssumptions)
{
    const auto view = open(plan.id);
    EditorFooter *footer = view->footer();
    // pillText(0) shows the character's own value, which the accelerator switch below does not
    // change.
    EXPECT_EQ(footer->pillText(0), QStringLiteral("Per 20"));
    EXPECT_EQ(footer->availableLabel()->text(), QStringLiteral("(2 available)"));
    EXPECT_TRUE(footer->thresholdStepper()->isEnabled());
    const QString before = footer->totalLabel()->text();
    // Switching the accelerator on sets the assumption in the controller and changes the total.
    footer->acceleratorSwitch()->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->controller().assumptions().includeAccelerator);
    EXPECT_NE(footer->totalLabel()->text(), before);
    EXPECT_EQ(footer->pillText(0), QStringLiteral("Per 20")) << "the pills show the character, not the assumptions";

    // Without attributes and without any bonus nothing trains: the total is no
    // number and reads as such.
    footer->acceleratorSwitch()->setChecked(false);
    // With no attributes and the accelerator off, nothing trains, so the total reads as a dash and
    // the threshold stepper turns off.
    state->charAttrs.set({});
    QCoreApplication::processEvents();
    EXPECT_EQ(footer->totalLabel()->text(), QStringLiteral("—"));
    EXPECT_FALSE(footer->thresholdStepper()->isEnabled());
}

TEST_F(PlanEditorViewTest, OptimisationSheetAppliesOrOffersToRunAgain)
{
    const auto view = open(plan.id);
    QSignalSpy finished(&view->controller(), &PlanEditorController::optimizationFinished);
    // While optimizing, the indicator replaces the button until the run has finished.
    view->optimizeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->optimizingIndicator()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->optimizeButton()->isVisibleTo(view.get()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    QCoreApplication::processEvents();
    OptimizationSuggestionSheet *sheet = view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(view->optimizeButton()->isVisibleTo(view.get()));

    // Edited while the sheet is up: the suggestion no longer fits.
    view->controller().addSkill(Gunnery, 2);
    const auto edited = stored();
    // Apply on the stale sheet leaves the stored steps as they were after the edit, shows the
    // stale note and turns the button into Optimize Again.
    sheet->applyButton()->click();
    EXPECT_EQ(stored().entries, edited.entries);
    EXPECT_TRUE(sheet->staleNote()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->applyButton()->text(), QStringLiteral("Optimize Again"));
    // Clicking it starts a new run, whose result replaces the sheet with a new one.
    sheet->applyButton()->click();
    EXPECT_TRUE(view->controller().isOptimizing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 2; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->sheet());
    ASSERT_NE(view->sheet(), sheet);

    // Return applies once and closes.
    QTest::keyClick(view->sheet(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Applying clears the snapshot; the step count stays that of the edited plan, and the
    // modification time is set.
    EXPECT_FALSE(view->controller().optimizationSnapshot());
    EXPECT_EQ(levels(stored().entries).size(), edited.entries.size());
    EXPECT_NE(stored().modifiedAt, QDateTime());
}

TEST_F(PlanEditorViewTest, EscapeAppliesNothing)
{
    const auto view = open(plan.id);
    QSignalSpy finished(&view->controller(), &PlanEditorController::optimizationFinished);
    // runOptimization starts the run directly, without the button.
    view->controller().runOptimization();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->sheet());
    // Escape clears the snapshot and leaves the stored steps as the fixture saved them.
    QTest::keyClick(view->sheet(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->controller().optimizationSnapshot());
    EXPECT_EQ(stored().entries, plan.entries);
}

TEST_F(PlanEditorViewTest, SheetWithoutARangeForASegment)
{
    // The sheet is built from a hand-made snapshot with no controller behind it; the callback
    // counts applies and reports Applied.
    OptimizationSnapshot snapshot;
    snapshot.result.reorderedEntries = steps({{Gunnery, 1}});
    snapshot.result.segments = {{0, 1, {17, 27, 21, 17, 17}, 60, planning::PrecedingRemap::Bonus},
                                {4, 9, {17, 17, 17, 27, 21}, 60, planning::PrecedingRemap::Annual}};
    // An infinite current time leaves nothing to compare against, so the saved label is expected
    // to read as a dash.
    snapshot.currentSeconds = std::numeric_limits<double>::infinity();
    snapshot.result.totalSeconds = 120;
    int applied = 0;
    OptimizationSuggestionSheet sheet(snapshot, [&] { ++applied; return ApplyOutcome::Applied; }, {});
    // There is one range label per segment, found by object name, and the second one is expected
    // to stay empty.
    const auto ranges = sheet.findChildren<QLabel *>(QStringLiteral("rangeText"));
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[1]->text(), QString());
    EXPECT_EQ(sheet.savedLabel()->text(), QStringLiteral("—"));
    sheet.applyButton()->click();
    EXPECT_EQ(applied, 1);
}

TEST_F(PlanEditorViewTest, TheWindowManagerOpensTheEditor)
{
    // The window manager builds the editor window itself, so the test finds the view among the
    // top-level windows by its plan ID.
    views::WindowManager windows(*state);
    windows.openPlanEditor(plan.id);
    QCoreApplication::processEvents();
    PlanEditorView *view = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *candidate = top->findChild<PlanEditorView *>(); candidate && candidate->controller().planID() == plan.id)
            view = candidate;
    }
    ASSERT_TRUE(view);
    EXPECT_EQ(view->page(), PlanEditorView::Page::Editor);
    EXPECT_EQ(view->nameField()->text(), plan.name);
    // Closing the window at the end leaves no editor open after the test.
    view->window()->close();
}

// Without static data the browser has no skill to list: it says why instead of
// showing a blank pane, and the list comes back with the tables.
TEST_F(PlanEditorViewTest, BrowserSaysTheStaticDataIsMissing)
{
    // The view is built by hand instead of with open(), so the controller gets empty skill tables.
    auto *editor = new PlanEditorController(*state, plan.id, [] { return planning::SkillTables{}; });
    PlanEditorView view(*state, editor);
    view.resize(1100, 700);
    view.show();
    settle();
    SkillBrowserPane *browser = view.browser();
    ASSERT_TRUE(browser->noStaticData());
    EXPECT_TRUE(browser->noStaticData()->isVisible());
    EXPECT_FALSE(browser->tree()->isVisible());
    EXPECT_EQ(browser->noStaticData()->title(), QStringLiteral("No Static Data"));
    EXPECT_EQ(browser->noStaticData()->description(),
              QStringLiteral("The skill list comes from the EVE static data, which is not loaded. Re-download in "
                             "Settings fetches it."));

    // setTables switches the browser between the list and the panel in both directions, and the
    // checks hold without settling.
    browser->setTables(testsupport::skillTablesFixture());
    EXPECT_FALSE(browser->noStaticData()->isVisible());
    EXPECT_TRUE(browser->tree()->isVisible());
    EXPECT_TRUE(browser->shownIndex(CaldariFrigate).isValid());
    browser->setTables(planning::SkillTables{});
    EXPECT_TRUE(browser->noStaticData()->isVisible());
    EXPECT_FALSE(browser->tree()->isVisible());
}

} // namespace
