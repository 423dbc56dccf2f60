#include "views/kit/RefreshControl.h"

#include <QToolButton>

#include "views/kit/CardView.h"
#include "views/wallet/DataScreenFixture.h"

using screentest::DataScreenTest;

TEST_F(DataScreenTest, RefreshControlCountsDownAndComesBackByItself)
{
    int refreshes = 0;
    bool loading = false;
    views::RefreshControl control(
        *state, [&](qint64) { return loading; }, [&](const records::EVECharacter &) { ++refreshes; });
    control.setCharacter(pilot);
    control.show();
    EXPECT_EQ(control.button()->text(), QStringLiteral("Refresh"));

    control.button()->click();
    EXPECT_EQ(refreshes, 1);
    settle();
    EXPECT_EQ(control.button()->text(), QStringLiteral("Wait 60s"));
    EXPECT_FALSE(control.button()->isEnabled());

    const struct {
        qint64 afterMs;
        const char *title;
    } steps[] = {{10'000, "Wait 50s"}, {7'500, "Wait 43s"}, {41'510, "Wait 1s"}, {990, "Refresh"}};
    for (const auto &step : steps) {
        clock->advance(step.afterMs);
        // Nothing in AppState changes: only the control's own countdown looks again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return control.button()->text() == QLatin1String(step.title); }, 3000))
            << step.title << " got " << control.button()->text().toStdString();
    }
    EXPECT_TRUE(control.button()->isEnabled());
}

TEST_F(DataScreenTest, CooldownFollowsTheMonotonicClockNotTheWallClock)
{
    state->recordManualRefresh(pilot);
    clock->set(screentest::Now.addSecs(-3600)); // the wall clock is set back an hour
    EXPECT_EQ(state->manualRefreshSecondsRemaining(pilot), 60);
    clock->advance(60'000);
    EXPECT_TRUE(state->canManualRefresh(pilot));
}

TEST_F(DataScreenTest, RefreshControlShowsASpinnerWhileLoading)
{
    state->isLoadingAssets.set({{pilot.id, true}});
    views::RefreshControl control(
        *state, [this](qint64 id) { return state->isLoadingAssets.get().value(id, false); },
        [](const records::EVECharacter &) {});
    control.setCharacter(pilot);
    control.show();
    EXPECT_TRUE(control.spinner()->isVisible());
    EXPECT_FALSE(control.button()->isVisible());
    state->isLoadingAssets.set({{pilot.id, false}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.button()->isVisible(); }, 2000));
}
