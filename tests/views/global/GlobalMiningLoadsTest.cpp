// The mining tab's appearance task against the fake API: the ledger loads run on in
// the state, and the step after them touches the tab only while it still exists.
#include <gtest/gtest.h>

#include "../../sync/SyncFixture.h"
#include "common/Observation.h"
#include "platform/Settings.h"
#include "views/global/GlobalMiningTab.h"

using namespace std::chrono_literals;

namespace {

class GlobalMiningLoads : public synctest::StartedSyncTest
{
};


TEST_F(GlobalMiningLoads, ATabDestroyedWhileItsLedgersLoadIsLeftAlone)
{
    // Points the image host setting at the fake server's address, so any image the tab asks for is
    // requested from it.
    platform::Settings().setValue(platform::hostSettingKey(platform::Host::Images), server.baseUrl().toString());
    state->characters.set({me});

    // Both passes run the same steps; the only difference is whether the tab is destroyed between
    // the start and the end of the ledger load.
    for (const bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed while loading" : "still shown");
        // Clearing what the previous pass stored means the size check at the end counts only this
        // pass's answer.
        state->miningLedger.set({});
        state->miningMarketPrices.set({});
        // The hold keeps the mining answer back until it is released, so the tab can be destroyed
        // while the load is still in flight.
        const testsupport::AnswerHold ledger;
        server.get(route(QStringLiteral("mining/")),
                   testsupport::FakeResponse::json(R"([{"date":"2026-05-10","quantity":250,"solar_system_id":30000142,"type_id":1230}])")
                       .heldBy(ledger));
        int priceLoads = 0;
        // Any change of isLoadingMiningPrices is counted, so a count above zero shows that the
        // price step ran.
        const common::ChangeListener listener(state->isLoadingMiningPrices, [&] { ++priceLoads; });
        auto tab = std::make_unique<global::GlobalMiningTab>(*state);
        tab->show();
        // Waiting for the flag makes sure the request is under way before the tab may go.
        ASSERT_TRUE(synctest::waitUntil([this] { return state->isLoadingMining.get().value(me.id, false); }));
        if (destroyed)
            tab.reset();
        ledger.release();
        ASSERT_TRUE(synctest::waitUntil([this] { return !state->isLoadingMining.get().value(me.id, false); }));
        ASSERT_TRUE(synctest::waitUntil([this] { return !state->isLoadingMiningPrices.get(); }));
        EXPECT_EQ(state->miningLedger.get().value(me.id).size(), 1u) << "the ledger is stored either way";
        EXPECT_EQ(priceLoads > 0, !destroyed);
    }
}

} // namespace
