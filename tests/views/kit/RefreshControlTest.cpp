#include "views/kit/RefreshControl.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "sync/SyncFixture.h"
#include "views/kit/CardView.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace refresh_control_test {

constexpr qint64 Me = synctest::CharacterID;

TEST(RefreshButtonState, SpinnerRefreshOrWait)
{
    const struct {
        bool loading;
        bool can;
        qint64 seconds;
        views::RefreshButtonState state;
    } cases[] = {
        {true, true, 0, {true, {}, false}},
        {true, false, 30, {true, {}, false}},
        {false, true, 0, {false, QStringLiteral("Refresh"), true}},
        {false, false, 60, {false, QStringLiteral("Wait 60s"), false}},
        {false, false, 1, {false, QStringLiteral("Wait 1s"), false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(views::refreshButtonState(c.loading, c.can, c.seconds), c.state);
}

using RefreshControlTest = synctest::StartedSyncTest;

TEST_F(RefreshControlTest, ReadsRefreshAgainWhenTheCooldownEndsWithNothingElseChanging)
{
    state->isDemoMode.set(true); // the load returns at once
    int loads = 0;
    views::RefreshControl control(
        *state, [](const app::AppState &s, qint64 id) { return s.isLoadingMarketOrders.get().value(id, false); },
        [&loads](app::AppState &s, records::EVECharacter c) {
            ++loads;
            return s.loadMarketOrders(std::move(c));
        });
    control.setCharacter(me);
    EXPECT_EQ(control.button()->text(), QStringLiteral("Refresh"));
    control.button()->click();
    EXPECT_EQ(loads, 1);
    ASSERT_TRUE(synctest::waitUntil([&] { return control.button()->text() == QStringLiteral("Wait 60s"); }));
    EXPECT_FALSE(control.button()->isEnabled());

    // Only the clock moves: the control looks again by itself once the cooldown ends.
    auto &clock = const_cast<platform::ManualClock &>(dynamic_cast<const platform::ManualClock &>(state->clock()));
    clock.advance(60'000);
    ASSERT_TRUE(synctest::waitUntil([&] { return control.button()->text() == QStringLiteral("Refresh"); }));
    EXPECT_TRUE(control.button()->isEnabled());
}

} // namespace refresh_control_test
