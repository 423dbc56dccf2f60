/*
 * Checks that the wealth tab values owners one at a time. The tab's assetValues keeps a count of
 * valuations per owner id, and the asset card shows the compact total of every owner's value.
 * SetUp fills demo-mode state with two characters and one corporation, each holding items of a
 * priced type. Each step then changes one input, waits for the card text to reach the new total
 * and compares the counts.
 */
#include "views/global/GlobalWealthTab.h"


#include "common/NumberText.h"
#include "views/global/WealthData.h"
#include "views/global/WealthFixture.h"
#include "views/global/WealthWidgets.h"
#include "views/kit/RingChart.h"

namespace global_wealth_tab_test {

using namespace wealthtest;

class GlobalWealthTabTest : public WealthFixture
{
protected:
    void SetUp() override
    {
        WealthFixture::SetUp();
        // Every load returns at once: the tab shows what is held.
        state->isDemoMode.set(true);
        state->characters.set({pilot, second});
        includeCorporations({corp});
        state->assets.set({{pilot.id, {asset(Tritanium, 10)}}, {second.id, {asset(Pyerite, 5)}}});
        state->corpAssets.set({{corp.id, {asset(Tritanium, 1)}}});
        state->assetMarketPrices.set({{Tritanium, 100.0}, {Pyerite, 200.0}});
    }

    // Card 2 is compared by its formatted text, so a wait on it ends once the shown total matches.
    [[nodiscard]] static bool showsAssets(const global::GlobalWealthTab &tab, double total)
    {
        return tab.card(2)->valueText() == common::compactNumber(total);
    }

    static constexpr qint64 Tritanium = 34;
    static constexpr qint64 Pyerite = 35;
    const records::EVECharacter pilot = owner(2112000001, "Aria Vex");
    const records::EVECharacter second = owner(2112000002, "Brann Okoye");
    const records::EVECorporation corp = corporation(98000001, "Demo Industries");
};

// The asset card follows every owner's items, while only the owner whose items changed
// is valued again; a loading flag values nothing, new prices value everyone once more.
TEST_F(GlobalWealthTabTest, AChangeToOneOwnerValuesOnlyThatOwner)
{
    global::GlobalWealthTab tab(*state);
    tab.resize(900, 700);
    tab.show();
    // 10 Tritanium at 100, 5 Pyerite at 200 and the corporation's 1 Tritanium at 100 give 1000 +
    // 1000 + 100.
    ASSERT_TRUE(waitUntil([&] { return showsAssets(tab, 1000 + 1000 + 100); }));
    settle();
    const auto valuations = [&](qint64 id) { return tab.assetValues().valuations().value(id); };
    ASSERT_EQ(valuations(pilot.id), 1);
    ASSERT_EQ(valuations(second.id), 1);
    ASSERT_EQ(valuations(corp.id), 1);

    // Raising the second pilot's Pyerite to 50 makes that owner worth 10000.
    state->assets.mutateAt(second.id, [](std::vector<records::EVEAsset> &list) { list.front().quantity = 50; });
    ASSERT_TRUE(waitUntil([&] { return showsAssets(tab, 1000 + 10000 + 100); }));
    settle();
    EXPECT_EQ(valuations(second.id), 2);
    EXPECT_EQ(valuations(pilot.id), 1) << "the other character's items are not valued again";
    EXPECT_EQ(valuations(corp.id), 1) << "nor the corporation's";

    // Recorded before the flag toggle, to show afterwards that the toggle neither bumps the
    // legend's revision nor changes the ring's sector count.
    const int legendRevision = tab.donut(1)->legend()->revision();
    const auto sectors = tab.donut(1)->ring()->sectors().size();
    state->isLoadingAssets.setAt(pilot.id, true);
    settle();
    state->isLoadingAssets.setAt(pilot.id, false);
    settle();
    EXPECT_EQ(valuations(pilot.id), 1) << "a loading flag values nothing";
    EXPECT_EQ(tab.donut(1)->legend()->revision(), legendRevision) << "nor changes a key whose figures stay";
    EXPECT_EQ(tab.donut(1)->ring()->sectors().size(), sectors);

    // Three Pyerite at 200 make the corporation worth 600.
    state->corpAssets.setAt(corp.id, std::vector<records::EVEAsset>{asset(Pyerite, 3)});
    ASSERT_TRUE(waitUntil([&] { return showsAssets(tab, 1000 + 10000 + 600); }));
    EXPECT_EQ(valuations(corp.id), 2);
    EXPECT_EQ(valuations(pilot.id), 1);

    // New prices value each owner again: 10 × 1 + 50 × 2 + 3 × 2 = 116. The second pilot and the
    // corporation reach 3 because each was already revalued once.
    state->assetMarketPrices.set({{Tritanium, 1.0}, {Pyerite, 2.0}});
    ASSERT_TRUE(waitUntil([&] { return showsAssets(tab, 10 + 100 + 6); }));
    EXPECT_EQ(valuations(pilot.id), 2);
    EXPECT_EQ(valuations(second.id), 3);
    EXPECT_EQ(valuations(corp.id), 3);
}

} // namespace global_wealth_tab_test
