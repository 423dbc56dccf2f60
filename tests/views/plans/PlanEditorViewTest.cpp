#include "views/plans/PlanEditorView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "views/kit/EmptyStatePanel.h"
#include "views/plans/EditorFooter.h"
#include "views/plans/OptimizationSuggestionSheet.h"
#include "views/plans/PlanEditorFixture.h"
#include "views/plans/PlanStepsPane.h"
#include "views/plans/SkillBrowserPane.h"
#include "views/shell/WindowManager.h"

using namespace plantest;
using namespace views::plans;

namespace {

class PlanEditorViewTest : public PlanEditorFixture
{
protected:
    std::unique_ptr<PlanEditorView> open(std::optional<QUuid> id)
    {
        auto *editor = new PlanEditorController(*state, id, [] { return testsupport::skillTablesFixture(); });
        auto view = std::make_unique<PlanEditorView>(*state, editor);
        view->resize(1100, 700);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
};

} // namespace

TEST_F(PlanEditorViewTest, ShowsWhatItHas)
{
    EXPECT_EQ(open(std::nullopt)->page(), PlanEditorView::Page::NoPlan);
    EXPECT_EQ(open(QUuid::createUuid())->page(), PlanEditorView::Page::Loading);
    const auto view = open(plan.id);
    ASSERT_EQ(view->page(), PlanEditorView::Page::Editor);
    EXPECT_EQ(view->nameField()->text(), plan.name);
    EXPECT_EQ(view->characterLabel()->text(), QStringLiteral("Aria Solenne"));
    EXPECT_FALSE(view->importQueueButton()->isEnabled()) << "no queue";

    state->characters.set({});
    QCoreApplication::processEvents();
    EXPECT_EQ(view->page(), PlanEditorView::Page::Loading) << "the plan's character is gone";
}

TEST_F(PlanEditorViewTest, BrowserAddsToThePlan)
{
    const auto view = open(plan.id);
    QToolButton *add = view->browser()->addButton(CaldariFrigate);
    ASSERT_TRUE(add);
    const auto actions = add->menu()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_FALSE(actions[1]->isEnabled()) << "planned to II already";
    EXPECT_TRUE(actions[3]->isEnabled());
    actions[3]->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(levels(stored().entries), (Steps{{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1},
                                               {CaldariFrigate, 3}, {CaldariFrigate, 4}}));
    EXPECT_FALSE(view->browser()->addButton(CaldariFrigate)->menu()->actions()[3]->isEnabled());
    EXPECT_FALSE(view->browser()->addButton(SpaceshipCommand)->menu()->actions()[2]->isEnabled()) << "trained to III";
}

TEST_F(PlanEditorViewTest, StepsPaneReportsMovesDeletesAndClears)
{
    plan.initialMapping = records::AttributeSet{17, 27, 21, 17, 17};
    state->plansStore().save(plan);
    const auto view = open(plan.id);
    PlanStepsModel *model = view->steps()->model();
    ASSERT_EQ(model->rowCount(), 4);

    // Dragging Science (row 3) to the top of the steps, below the start marker.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(3)}));
    model->dropMimeData(dragged.get(), Qt::MoveAction, 1, 0, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(levels(stored().entries), (Steps{{Science, 1}, {CaldariFrigate, 1}, {CaldariFrigate, 2}}));

    // A refused drop changes nothing: Caldari Frigate II above I.
    dragged.reset(model->mimeData({model->index(3)}));
    model->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(levels(stored().entries), (Steps{{Science, 1}, {CaldariFrigate, 1}, {CaldariFrigate, 2}}));

    QMenu *locked = view->steps()->stepMenu(1);
    EXPECT_FALSE(locked->actions().front()->isEnabled()) << "Caldari Frigate II needs I";
    delete locked;
    view->steps()->requestDelete(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(levels(stored().entries), (Steps{{Science, 1}, {CaldariFrigate, 1}}));

    view->steps()->bannerMenu()->actions().front()->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(stored().initialMapping);

    view->controller().deleteEntries({0, 1});
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->steps()->showsEmptyState());
    EXPECT_EQ(view->steps()->emptyState()->title(), QStringLiteral("Empty Plan"));
    EXPECT_FALSE(view->copyAction()->isEnabled());
    EXPECT_FALSE(view->optimizeButton()->isEnabled());
}

TEST_F(PlanEditorViewTest, OptimizeWaitsForAPlanThatCanTrain)
{
    // A skill the tables do not know has no attributes, so no mapping trains it.
    plan.entries.push_back({QUuid::createUuid(), 999999, 1});
    state->plansStore().save(plan);
    const auto view = open(plan.id);
    EXPECT_EQ(view->footer()->totalLabel()->text(), QStringLiteral("\u2014"));
    EXPECT_FALSE(view->optimizeButton()->isEnabled());
    view->controller().deleteEntries({static_cast<qsizetype>(plan.entries.size()) - 1});
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->optimizeButton()->isEnabled());
}

TEST_F(PlanEditorViewTest, FooterFollowsTheAssumptions)
{
    const auto view = open(plan.id);
    EditorFooter *footer = view->footer();
    EXPECT_EQ(footer->pillText(0), QStringLiteral("Per 20"));
    EXPECT_EQ(footer->availableLabel()->text(), QStringLiteral("(2 available)"));
    EXPECT_TRUE(footer->thresholdStepper()->isEnabled());
    const QString before = footer->totalLabel()->text();
    footer->acceleratorSwitch()->setChecked(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->controller().assumptions().includeAccelerator);
    EXPECT_NE(footer->totalLabel()->text(), before);
    EXPECT_EQ(footer->pillText(0), QStringLiteral("Per 20")) << "the pills show the character, not the assumptions";

    // Without attributes and without any bonus nothing trains: the total is no
    // number and reads as such.
    footer->acceleratorSwitch()->setChecked(false);
    state->charAttrs.set({});
    QCoreApplication::processEvents();
    EXPECT_EQ(footer->totalLabel()->text(), QStringLiteral("—"));
    EXPECT_FALSE(footer->thresholdStepper()->isEnabled());
}

TEST_F(PlanEditorViewTest, OptimisationSheetAppliesOrOffersToRunAgain)
{
    const auto view = open(plan.id);
    QSignalSpy finished(&view->controller(), &PlanEditorController::optimizationFinished);
    view->optimizeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->optimizingIndicator()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->optimizeButton()->isVisibleTo(view.get()));
    ASSERT_TRUE(finished.wait(30000));
    QCoreApplication::processEvents();
    OptimizationSuggestionSheet *sheet = view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(view->optimizeButton()->isVisibleTo(view.get()));

    // Edited while the sheet is up: the suggestion no longer fits.
    view->controller().addSkill(Gunnery, 2);
    const auto edited = stored();
    sheet->applyButton()->click();
    EXPECT_EQ(stored().entries, edited.entries);
    EXPECT_TRUE(sheet->staleNote()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->applyButton()->text(), QStringLiteral("Optimize Again"));
    sheet->applyButton()->click();
    EXPECT_TRUE(view->controller().isOptimizing());
    ASSERT_TRUE(finished.wait(30000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->sheet());
    ASSERT_NE(view->sheet(), sheet);

    // Return applies once and closes.
    QTest::keyClick(view->sheet(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->controller().optimizationSnapshot());
    EXPECT_EQ(levels(stored().entries).size(), edited.entries.size());
    EXPECT_NE(stored().modifiedAt, QDateTime());
}

TEST_F(PlanEditorViewTest, EscapeAppliesNothing)
{
    const auto view = open(plan.id);
    QSignalSpy finished(&view->controller(), &PlanEditorController::optimizationFinished);
    view->controller().runOptimization();
    ASSERT_TRUE(finished.wait(30000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->sheet());
    QTest::keyClick(view->sheet(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->controller().optimizationSnapshot());
    EXPECT_EQ(stored().entries, plan.entries);
}

TEST_F(PlanEditorViewTest, SheetWithoutARangeForASegment)
{
    OptimizationSnapshot snapshot;
    snapshot.result.reorderedEntries = steps({{Gunnery, 1}});
    snapshot.result.segments = {{0, 1, {17, 27, 21, 17, 17}, 60, planning::PrecedingRemap::Bonus},
                                {4, 9, {17, 17, 17, 27, 21}, 60, planning::PrecedingRemap::Annual}};
    snapshot.currentSeconds = std::numeric_limits<double>::infinity();
    snapshot.result.totalSeconds = 120;
    int applied = 0;
    OptimizationSuggestionSheet sheet(snapshot, [&] { ++applied; return ApplyOutcome::Applied; }, {});
    const auto ranges = sheet.findChildren<QLabel *>(QStringLiteral("rangeText"));
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[1]->text(), QString());
    EXPECT_EQ(sheet.savedLabel()->text(), QStringLiteral("—"));
    sheet.applyButton()->click();
    EXPECT_EQ(applied, 1);
}

TEST_F(PlanEditorViewTest, TheWindowManagerOpensTheEditor)
{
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
    view->window()->close();
}
