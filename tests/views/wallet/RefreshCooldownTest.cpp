#include "views/wallet/DataScreenFixture.h"

using screentest::DataScreenTest;

TEST_F(DataScreenTest, CooldownFollowsTheMonotonicClockNotTheWallClock)
{
    state->recordManualRefresh(pilot);
    clock->set(screentest::Now.addSecs(-3600)); // the wall clock is set back an hour
    EXPECT_EQ(state->manualRefreshSecondsRemaining(pilot), 60);
    clock->advance(60'000);
    EXPECT_TRUE(state->canManualRefresh(pilot));
}
