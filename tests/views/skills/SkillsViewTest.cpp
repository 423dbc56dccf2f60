/*
 * Tests the skills and queue widgets against a live state. The fixture sets the US locale, wipes
 * stored settings and app data, and builds a state in demo mode over a manual clock that it keeps,
 * so tests can move time forward. Each test then sets state fields such as skillsData,
 * isLoadingSkills, skillQueue and charAttrs, and calls settle() so the views react before their
 * content state, model rows and refresh control are checked. The queue's times are hours around
 * the fixed instant Now, so every figure is exact.
 */
#include "views/skills/SkillQueueView.h"
#include "views/skills/SkillsView.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QLocale>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/RefreshControl.h"
#include "views/skills/SkillListModel.h"
#include "views/skills/SkillWidgets.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace skills_view_test {

using namespace app;
using views::skills::SkillQueueView;
using views::skills::SkillsView;


// A fixed instant for the manual clock and all queue times, so the expected times and progress
// never depend on the real date.
const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
constexpr qint64 Pilot = 2112000001;

records::EVECharacter pilot()
{
    records::EVECharacter c;
    c.id = Pilot;
    c.name = QStringLiteral("Aria Solenne");
    return c;
}

// The fields go in record order: id, name, group, points, trained level, active level.
records::EVESkill skill(qint64 id, const char *name, const char *group, qint64 trained, qint64 active, qint64 sp)
{
    return {id, QString::fromUtf8(name), QString::fromUtf8(group), sp, trained, active};
}

records::EVESkillQueueItem entry(qint64 id, const char *name, qint64 level, qint64 startHours, qint64 finishHours)
{
    records::EVESkillQueueItem item;
    item.id = id;
    item.skillID = 3300 + id;
    item.skillName = QString::fromUtf8(name);
    item.finishedLevel = level;
    item.startDate = Now.addSecs(startHours * 3600);
    item.finishDate = Now.addSecs(finishHours * 3600);
    // Every entry runs from 8,000 to 45,255 SP, which is 37,255 points over its scheduled span.
    item.levelEndSP = 45255;
    item.levelStartSP = 8000;
    item.trainingStartSP = 8000;
    item.primaryAttr = 167;
    item.secondaryAttr = 168;
    return item;
}

// The clock member is built with the fixture, before SetUp runs, so the state and the tests share
// that one clock.
class SkillsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        AppEnvironment environment;
        // The clock is shared, not moved, so the fixture's advance() calls reach the clock the
        // views read.
        environment.clock = clock;
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.skills");
        state = std::make_unique<AppState>(std::move(environment));
        // Demo mode: the loader returns at once, so showing a tab never goes to the
        // network.
        state->isDemoMode.set(true);
        state->characters.set({pilot()});
    }

    // Small Hybrid Turret is trained to 4 but active at 2, Science holds exactly 1,415 points at
    // level II, the group "drones" sorts last, and no points are unallocated, so the unallocated
    // value stays hidden.
    void fillSkills()
    {
        records::EVESkillsData data;
        data.totalSP = 12'345'678;
        data.unallocatedSP = 0;
        data.skills = {skill(3300, "Gunnery", "Gunnery", 5, 5, 256000),
                       skill(3301, "Small Hybrid Turret", "Gunnery", 4, 2, 50000),
                       skill(3386, "Mining", "Resource Processing", 3, 3, 8000),
                       skill(3402, "Science", "Science", 2, 2, 1415),
                       skill(3436, "Drones", "drones", 1, 1, 600)};
        state->skillsData.set({{Pilot, data}});
    }

    // Five event passes let the views apply state changes before the checks.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(Now);
    std::unique_ptr<AppState> state;
};

// Lists the model's rows as the views hold them: headings as "[group]", skills by name.
QStringList listed(const views::skills::SkillListModel &model)
{
    QStringList out;
    for (const auto &row : model.rows())
        out << (row.isHeading ? QStringLiteral("[%1]").arg(row.group) : row.skill.name);
    return out;
}


TEST_F(SkillsViewTest, ContentFollowsTheLoadAndTheData)
{
    SkillsView view(*state);
    view.setCharacter(pilot());
    view.resize(800, 600);
    view.show();
    settle();
    // With nothing loaded and no load running, the view shows its empty state.
    EXPECT_EQ(view.content(), SkillsView::Content::Empty);

    state->isLoadingSkills.set({{Pilot, true}});
    settle();
    EXPECT_EQ(view.content(), SkillsView::Content::Loading);
    // While loading, the refresh control shows its spinner in place of the button.
    EXPECT_TRUE(view.refreshControl()->spinner()->isVisible());
    EXPECT_FALSE(view.refreshControl()->button()->isVisible());

    fillSkills();
    settle();
    EXPECT_EQ(view.content(), SkillsView::Content::Skills) << "data shows even while loading";

    state->isLoadingSkills.set({});
    settle();
    // Once loading ends, the button is back and enabled, and the total shows with thousands
    // separators.
    EXPECT_EQ(view.refreshControl()->button()->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(view.refreshControl()->button()->isEnabled());
    EXPECT_EQ(view.totalValue()->value(), QStringLiteral("12,345,678 SP"));
    EXPECT_FALSE(view.unallocatedValue()->isVisible());
    EXPECT_EQ(view.countValue()->value(), QStringLiteral("5"));
}

TEST_F(SkillsViewTest, SearchAndPillsNarrowTheList)
{
    fillSkills();
    SkillsView view(*state);
    view.setCharacter(pilot());
    view.resize(800, 600);
    view.show();
    settle();
    EXPECT_EQ(listed(*view.model()),
              (QStringList{"[Gunnery]", "Gunnery", "Small Hybrid Turret", "[Resource Processing]", "Mining",
                           "[Science]", "Science", "[drones]", "Drones"}));

    QTest::keyClicks(view.searchField(), QStringLiteral("GUN"));
    settle();
    EXPECT_EQ(listed(*view.model()), (QStringList{"[Gunnery]", "Gunnery"}));
    // The search narrows only the list; the count still covers all five skills.
    EXPECT_EQ(view.countValue()->value(), QStringLiteral("5")) << "the count is of all skills";

    // The search is cleared first, so the pill filters alone.
    view.searchField()->clear();
    // Pill 4 keeps only skills trained to level 4, which here is just Small Hybrid Turret.
    QTest::mouseClick(view.pill(4), Qt::LeftButton);
    settle();
    EXPECT_EQ(listed(*view.model()), (QStringList{"[Gunnery]", "Small Hybrid Turret"}));
    EXPECT_TRUE(view.pill(4)->isSelected());
    EXPECT_FALSE(view.pill(0)->isSelected());
    QTest::mouseClick(view.pill(4), Qt::LeftButton);
    settle();
    EXPECT_TRUE(view.pill(0)->isSelected()) << "the selected level again: All";
    // All five skills and their four headings are back, nine rows in all.
    EXPECT_EQ(view.model()->rows().size(), 9u);

    // Science holds exactly the game's 1,415 for level II at rank 1: no half dot.
    for (const auto &row : view.model()->rows())
        EXPECT_FALSE(row.partial) << row.skill.name.toStdString();
}

TEST_F(SkillsViewTest, ASearchWithoutAMatchSaysSo)
{
    fillSkills();
    SkillsView view(*state);
    view.setCharacter(pilot());
    view.resize(800, 600);
    view.show();
    settle();
    QTest::keyClicks(view.searchField(), QStringLiteral("zzz"));
    settle();
    EXPECT_TRUE(view.model()->rows().empty());
    EXPECT_EQ(view.content(), SkillsView::Content::NoResults);
    bool shown = false;
    // Every empty-state panel is scanned, because the view may hold several and only the visible
    // one titled "No Results" counts.
    for (auto *candidate : view.findChildren<views::EmptyStatePanel *>())
        shown = shown || (candidate->isVisible() && candidate->title() == QStringLiteral("No Results"));
    EXPECT_TRUE(shown);

    view.searchField()->clear();
    settle();
    EXPECT_EQ(view.content(), SkillsView::Content::Skills);
}

// Many skills in a wide window: the rows take the viewport's width, so there is
// nothing to scroll sideways and the dots keep their margin.
TEST_F(SkillsViewTest, TheListNeverScrollsSideways)
{
    // Eighty skills in one group overflow a 900-point height with long names, while the
    // 1,400-point width tests that the rows never grow past the viewport.
    records::EVESkillsData data;
    for (int i = 0; i < 80; ++i)
        data.skills.push_back(skill(4000 + i, "Long Range Targeting Specialisation", "Electronic Systems", 3, 3, 90000));
    state->skillsData.set({{Pilot, data}});
    SkillsView view(*state);
    view.setCharacter(pilot());
    view.resize(1400, 900);
    view.show();
    settle();
    auto *list = view.findChild<QListView *>(QStringLiteral("skillList"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->verticalScrollBar()->isVisible()) << "the fixture must overflow the height";
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // Row 1 is the first skill, after the group heading, and its right edge must stay within the
    // viewport's width.
    EXPECT_LE(list->visualRect(list->model()->index(1, 0)).right(), list->viewport()->width());
}

TEST_F(SkillsViewTest, RefreshWaitsOutTheCooldownAndComesBack)
{
    fillSkills();
    SkillsView skills(*state);
    SkillQueueView queue(*state);
    const struct {
        const char *why;
        QWidget *view;
        views::RefreshControl *control;
    } tabs[] = {
        {"skills", &skills, skills.refreshControl()},
        {"queue", &queue, queue.refreshControl()},
    };
    skills.setCharacter(pilot());
    queue.setCharacter(pilot());
    // Both views share one state, and each is hidden before the next one is shown.
    for (const auto &tab : tabs) {
        SCOPED_TRACE(tab.why);
        tab.view->show();
        settle();
        QToolButton *button = tab.control->button();
        auto *countdown = tab.control->findChild<QTimer *>(QStringLiteral("refreshCountdown"));
        ASSERT_TRUE(countdown);
        // The other tab's press started this control's cooldown too: let it look again.
        if (countdown->isActive()) {
            // The timer's timeout is fired directly rather than waited for; by the queue pass the
            // clock has already moved the full minute, so one timeout brings the button back.
            ASSERT_TRUE(QMetaObject::invokeMethod(countdown, "timeout", Qt::DirectConnection));
        }
        ASSERT_EQ(button->text(), QStringLiteral("Refresh"));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        // A press starts a 60-second cooldown, shown on the disabled button.
        EXPECT_EQ(button->text(), QStringLiteral("Wait 60s"));
        EXPECT_FALSE(button->isEnabled());

        // Nothing observed changes when the minute is over: the control's own look
        // each second must bring the button back.
        ASSERT_TRUE(countdown->isActive());
        // Twenty seconds on, one timeout redraws the button as "Wait 40s"; forty more end the
        // cooldown and stop the timer.
        clock->advance(20'000);
        ASSERT_TRUE(QMetaObject::invokeMethod(countdown, "timeout", Qt::DirectConnection));
        EXPECT_EQ(button->text(), QStringLiteral("Wait 40s"));
        clock->advance(40'000);
        ASSERT_TRUE(QMetaObject::invokeMethod(countdown, "timeout", Qt::DirectConnection));
        EXPECT_EQ(button->text(), QStringLiteral("Refresh"));
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(countdown->isActive());
        tab.view->hide();
    }
}

TEST_F(SkillsViewTest, QueueShowsTheEntryInTraining)
{
    SkillQueueView view(*state);
    view.setCharacter(pilot());
    view.resize(800, 600);
    view.show();
    settle();
    // With no queue and no load running, the view shows its empty state.
    EXPECT_EQ(view.content(), SkillQueueView::Content::Empty);
    state->isLoadingSkills.set({{Pilot, true}});
    settle();
    EXPECT_EQ(view.content(), SkillQueueView::Content::Loading);

    records::EVECharacterAttributes attributes;
    attributes.perception = 27;
    attributes.willpower = 21;
    state->charAttrs.set({{Pilot, attributes}});
    // Entry 1 runs from −1 to +3 hours, so at Now it is one hour into four: progress 0.25 with
    // three hours left, and the queue ends at +10 hours.
    state->skillQueue.set({{Pilot,
                            {entry(0, "Done Already", 2, -5, -1), entry(1, "Gallente Frigate", 4, -1, 3),
                             entry(2, "Gallente Destroyer", 3, 3, 10)}}});
    settle();
    EXPECT_EQ(view.content(), SkillQueueView::Content::List) << "the list shows even while loading";

    const auto &rows = view.model()->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].finish, QStringLiteral("Complete"));
    EXPECT_TRUE(rows[1].training);
    EXPECT_DOUBLE_EQ(rows[1].progress, 0.25);
    EXPECT_EQ(rows[1].timeRemaining, QStringLiteral("3h 0m"));
    EXPECT_EQ(view.model()->header().totalRemaining, QStringLiteral("10h 0m"));
    // (45,255 − 8,000) over 4 hours of schedule.
    EXPECT_EQ(view.model()->header().rate, QStringLiteral("9,314 SP/hr"));

    // The row timer moves the entries with the clock; the header keeps its values.
    clock->advance(3600 * 1000);
    // tick() is called directly in place of the row timer, after the clock moves one hour: two of
    // four hours are done.
    view.tick();
    EXPECT_DOUBLE_EQ(view.model()->rows()[1].progress, 0.5);
    EXPECT_EQ(view.model()->rows()[1].timeRemaining, QStringLiteral("2h 0m"));
    EXPECT_EQ(view.model()->header().totalRemaining, QStringLiteral("10h 0m"));

    // An empty queue with no load running returns the view to its empty state.
    state->skillQueue.set({{Pilot, {}}});
    state->isLoadingSkills.set({});
    settle();
    EXPECT_EQ(view.content(), SkillQueueView::Content::Empty);
}

} // namespace skills_view_test
