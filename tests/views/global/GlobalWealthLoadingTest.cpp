#include <memory>

#include "sync/SyncFixture.h"
#include "views/global/GlobalWealthTab.h"

using synctest::CharacterID;
using testsupport::FakeResponse;

namespace {

const QString PricesPath = QStringLiteral("/latest/markets/prices/");

class GlobalWealthLoading : public synctest::StartedSyncTest
{
protected:
    // Shows a wealth tab, whose showing loads the character's information (its wallet
    // answering once the tab is shown, or destroyed) and then the missing prices; the tab is destroyed first when
    // asked. True when the price load was started.
    bool pricesAskedAfterShowing(bool destroyTab)
    {
        const testsupport::AnswerHold wallet;
        server.get(synctest::characterPath(QStringLiteral("/wallet/")), FakeResponse::json("1234.5").heldBy(wallet));
        auto tab = std::make_unique<global::GlobalWealthTab>(*state);
        tab->show();
        EXPECT_TRUE(server.waitForRequests(1, synctest::characterPath(QStringLiteral("/wallet/"))));
        if (destroyTab)
            tab.reset();
        wallet.release();
        EXPECT_TRUE(synctest::waitUntil([this] {
            return !state->isLoadingInfo.get().value(CharacterID) && !state->isLoadingAssets.get().value(CharacterID);
        }));
        if (!destroyTab)
            return synctest::waitUntil([this] { return !server.requestsTo(PricesPath).empty(); });
        // The showing decides on prices as its last load ends, and a price load raises
        // its mark as it starts: no mark now is no price load.
        return state->isLoadingAssetPrices.get() || !server.requestsTo(PricesPath).empty();
    }
};


TEST_F(GlobalWealthLoading, AShownTabLoadsPricesOnceItsLoadsEnd)
{
    EXPECT_TRUE(pricesAskedAfterShowing(false));
}

TEST_F(GlobalWealthLoading, ATabDestroyedWhileItsLoadsRunIsNotTouchedAfterThem)
{
    EXPECT_FALSE(pricesAskedAfterShowing(true));
    // The loads themselves ran to their end.
    EXPECT_FALSE(server.requestsTo(synctest::characterPath(QStringLiteral("/assets/"))).empty());
}

} // namespace
