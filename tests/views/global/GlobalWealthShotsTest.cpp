// Pictures of the Wealth and Tracker tabs on the demo data, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='GlobalWealthShots.*'
#include <QTabWidget>
#include <QTest>

#include "views/global/GlobalStatsView.h"
#include "views/global/GlobalTrackerTab.h"
#include "views/global/TrackerChart.h"
#include "views/global/WealthFixture.h"

using namespace global;

namespace {

class GlobalWealthShots : public wealthtest::WealthFixture
{
};


// The DISABLED_ prefix keeps this test out of normal runs. It runs only with
// --gtest_also_run_disabled_tests, and even then it skips when no folder is given.
TEST_F(GlobalWealthShots, DISABLED_Save)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    // Settles pending work before grabbing, so the picture shows the finished layout; a failed
    // save fails the test.
    const auto save = [&](QWidget &widget, const char *name) {
        wealthtest::settle();
        EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(QString::fromLatin1(name))));
    };

    // The empty state is shot first, on both tabs; index 1 is the tracker tab.
    GlobalStatsView empty(*state);
    empty.resize(1100, 900);
    empty.show();
    save(empty, "global-wealth-empty.png");
    empty.tabs()->setCurrentIndex(1);
    save(empty, "global-tracker-empty.png");
    empty.hide();

    state->enterDemoMode();
    state->isDemoMode.set(true);
    // The demo corporations are included here so their figures join the view.
    includeCorporations(state->corporations.get());
    GlobalStatsView view(*state);
    view.resize(1100, 1000);
    view.show();
    save(view, "global-wealth.png");
    view.tabs()->setCurrentIndex(1);
    auto *tracker = qobject_cast<GlobalTrackerTab *>(view.tabs()->currentWidget());
    ASSERT_TRUE(tracker);
    tracker->setRange(records::TrackerRange::Quarter);
    save(view, "global-tracker.png");
    const auto &dates = tracker->figures().dates;
    ASSERT_FALSE(dates.empty());
    // Moves the pointer over the middle date so the shot shows the hover display; the combined
    // shot later hovers over the third date from the end.
    QTest::mouseMove(tracker->chart()->viewport(), tracker->chart()->positionOf(dates[dates.size() / 2], 5e9));
    save(view, "global-tracker-hover.png");
    tracker->setGrouping(TrackerGrouping::combined());
    QTest::mouseMove(tracker->chart()->viewport(), tracker->chart()->positionOf(dates[dates.size() - 3], 5e9));
    save(view, "global-tracker-combined.png");
}

} // namespace
