// Pictures of the plan editor (also with a long name at 1400x900, 1000x700 and its
// smallest size) and its suggestion sheet for review, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='PlanEditorShots.*'
#include <QSignalSpy>

#include "planning/PlanPrerequisites.h"
#include "views/kit/Icons.h"
#include "views/plans/OptimizationSuggestionSheet.h"
#include "views/plans/PlanEditorFixture.h"
#include "views/plans/PlanEditorView.h"
#include "support/WaitUntil.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace plan_editor_shots_test {

using namespace plantest;
using namespace views::plans;


class PlanEditorShots : public PlanEditorFixture
{
};

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}


TEST_F(PlanEditorShots, DISABLED_Save)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    views::icons::installTheme(); // as the application does at start

    const auto tables = testsupport::skillTablesFixture();
    std::vector<records::SkillPlanEntry> entries;
    planning::LevelTable known{{SpaceshipCommand, 3}, {Gunnery, 1}};
    for (const auto &[skill, level] : Steps{{CaldariDestroyer, 5}, {SmallHybridTurret, 5}, {CPUManagement, 5},
                                            {AfterburnerX, 5}, {PowerGridManagement, 5}, {Navigation, 5}})
        planning::appendWithPrerequisites(skill, level, entries, known, tables.prerequisites);
    plan.entries = entries;
    plan.name = QStringLiteral("Kestrel to Cormorant");
    plan.initialMapping = records::AttributeSet{17, 17, 17, 27, 21};
    plan.remapPoints = {{QUuid::createUuid(), entries[6].id, records::AttributeSet{17, 27, 21, 17, 17}, false},
                        {QUuid::createUuid(), entries[8].id, records::AttributeSet{21, 17, 17, 27, 17}, true}};
    state->plansStore().save(plan);
    auto attributes = state->charAttrs.get();
    attributes[Pilot].perception = 23;
    state->charAttrs.set(attributes);

    auto *editor = new PlanEditorController(*state, plan.id, [] { return testsupport::skillTablesFixture(); });
    PlanEditorView view(*state, editor);
    view.resize(1100, 720);
    view.show();
    editor->setGroupExpanded(QStringLiteral("Spaceship Command"), true);
    editor->setGroupExpanded(QStringLiteral("Gunnery"), true);
    settle();
    view.grab().save(folder + QStringLiteral("/plan-editor.png"));
    for (const int width : {760, 900}) {
        view.resize(width, 720);
        settle();
        view.grab().save(folder + QStringLiteral("/plan-editor-%1.png").arg(width));
    }
    // A name too long for its field, at 1400x900, 1000x700 and the smallest size.
    editor->setNameDraft(QStringLiteral("Caldari Frigate to Cruisers, with the support skills for fleet work and a few more"));
    editor->commitRename();
    for (const QSize &size : {QSize(1400, 900), QSize(1000, 700), view.minimumSize()}) {
        view.resize(size);
        settle();
        view.grab().save(folder + QStringLiteral("/plan-editor-long-name-%1x%2.png").arg(size.width()).arg(size.height()));
    }
    view.resize(1100, 720);
    settle();

    QSignalSpy finished(editor, &PlanEditorController::optimizationFinished);
    editor->clearRemaps();
    editor->setBonusRemapThresholdDays(0);
    editor->runOptimization();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    settle();
    ASSERT_TRUE(view.sheet());
    view.sheet()->resize(560, 640);
    settle();
    view.sheet()->grab().save(folder + QStringLiteral("/optimization-sheet.png"));
}

} // namespace plan_editor_shots_test
