/*
 * Checks the wealth figures built from the shared state. wealthRows values each character and
 * included corporation, and wealthTotals sums the rows. ownerSlices and visibleSlices feed the
 * donut, and wealthContent picks what shows below the cards. missingWealthLoads and
 * isWealthLoading decide what to fetch and when to spin. Each test fills the fixture's state
 * through its setters before calling the helpers.
 */
#include "views/global/WealthData.h"

#include <cmath>
#include <limits>

#include "views/global/GlobalOwners.h"
#include "views/global/WealthFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_wealth_data_test {

using namespace global;
using namespace wealthtest;


class GlobalWealthData : public WealthFixture
{
};

// Row names in order, so one comparison checks the whole ranking.
QStringList names(const std::vector<CharacterWealth> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row.character.name;
    return out;
}


TEST_F(GlobalWealthData, RowsAreRichestFirstWithTiesInOwnerOrder)
{
    // Worked totals: Rich Corp holds 10 in its division and 1000 units at 2 ISK, 2010 in all.
    // Alpha and Beta have 100 each from their wallets, and Alpha's blueprint copy adds nothing.
    // Holdings has 60 + 40 = 100. Gamma's zero-quantity item and missing information give 0.
    state->characters.set({owner(1, "Alpha"), owner(2, "Beta"), owner(3, "Gamma")});
    records::EVECharacterInfo hundred;
    hundred.walletBalance = 100;
    state->charInfo.set({{1, hundred}, {2, hundred}});
    records::EVEAsset copy = asset(34, 50);
    copy.isBlueprintCopy = true;
    state->assets.set({{1, {copy}}, {3, {asset(34, 0)}}});
    state->assetMarketPrices.set({{34, 2.0}});
    includeCorporations({corporation(500, "Holdings"), corporation(600, "Rich Corp")});
    state->corpWalletDivisions.set({{500, {{1, QString(), 60}, {2, QString(), 40}}}, {600, {{1, QString(), 10}}}});
    state->corpAssets.set({{600, {asset(34, 1000)}}});

    const std::vector<CharacterWealth> rows = wealthRows(*state);
    // Equal totals keep characters before corporations; Gamma has nothing loaded and
    // still keeps its row.
    EXPECT_EQ(names(rows), (QStringList{QStringLiteral("Rich Corp"), QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                        QStringLiteral("Holdings"), QStringLiteral("Gamma")}));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row's colour index is its rank, and the colour total is the row count, 5 here.
        EXPECT_EQ(rows[i].colorIndex, i);
        EXPECT_EQ(rows[i].colorTotal, rows.size());
    }
    EXPECT_TRUE(rows[0].character.isCorporation.value_or(false));
    EXPECT_EQ(rows[0].assetValue, 2000);
    EXPECT_EQ(rows[1].assetValue, 0) << "a blueprint copy is worth nothing";
    EXPECT_EQ(rows[3].walletBalance, 100) << "divisions summed";

    const WealthTotals totals = wealthTotals(rows);
    // Wallets sum to 100 + 100 + 100 + 10 = 310; the only assets are Rich Corp's 2000.
    EXPECT_EQ(totals.wallets, 310);
    EXPECT_EQ(totals.assets, 2000);

    // The owner slices take the golden-ratio colours from red down; a total of 0 gets none.
    const std::vector<WealthSlice> slices = visibleSlices(ownerSlices(rows));
    // Gamma's zero total is the one row left out of the five.
    ASSERT_EQ(slices.size(), 4U);
    EXPECT_EQ(slices[0].color, ownerColor(0));
    EXPECT_EQ(ownerColor(0).hsvHueF(), 0.0f);
    // Each hue steps by 0.618034 and wraps at 1, so the third owner gets 1.236068 - 1.
    EXPECT_NEAR(ownerColor(1).hsvHueF(), 0.618034, 1e-3);
    EXPECT_NEAR(ownerColor(2).hsvHueF(), 0.236068, 1e-3);
}

TEST(GlobalWealthSlices, OnlyPositiveSlicesAreDrawnInTheirOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative and NaN values are dropped, and the rest keep their order.
    const std::vector<WealthSlice> slices{{QStringLiteral("a"), 5, Qt::red},   {QStringLiteral("b"), 0, Qt::red},
                                          {QStringLiteral("c"), -1, Qt::red},  {QStringLiteral("d"), nan, Qt::red},
                                          {QStringLiteral("e"), 0.5, Qt::blue}};
    QStringList shown;
    for (const auto &s : visibleSlices(slices))
        shown << s.label;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a"), QStringLiteral("e")}));
}

TEST(GlobalWealthContent, WhatShowsBelowTheCards)
{
    // A positive total shows the donuts even while loading. A total of 0 or less shows the empty
    // text when idle and nothing while loading.
    const struct {
        double total;
        bool loading;
        WealthContent content;
    } cases[] = {
        {1, false, WealthContent::Donuts},  {1, true, WealthContent::Donuts},   {0, false, WealthContent::Empty},
        {-5, false, WealthContent::Empty},  {0, true, WealthContent::Nothing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(wealthContent(c.total, c.loading), c.content);
    }
}

TEST_F(GlobalWealthData, LoadsAreWhatIsMissingAndTheCorporationsEveryTime)
{
    state->characters.set({owner(1, "Alpha"), owner(2, "Beta")});
    state->charInfo.set({{1, {}}});
    state->assets.set({{2, {}}}); // an empty list is loaded
    includeCorporations({corporation(500, "Holdings")});
    state->corpWalletDivisions.set({{500, {}}});
    state->corpAssets.set({{500, {}}});

    // Alpha has information but no assets, and Beta has stored assets but no information, so each
    // is asked only for what it lacks. The corporation is asked even though both its lists are
    // stored.
    const WealthLoads loads = missingWealthLoads(*state);
    ASSERT_EQ(loads.info.size(), 1U);
    EXPECT_EQ(loads.info[0].id, 2);
    ASSERT_EQ(loads.assets.size(), 1U);
    EXPECT_EQ(loads.assets[0].id, 1);
    ASSERT_EQ(loads.corporations.size(), 1U) << "loaded or not, corporations reload";

    // Only the characters' own loads spin.
    EXPECT_FALSE(isWealthLoading(*state));
    // The corporation's asset load does not count toward the spinner; a character's asset load
    // does.
    state->isLoadingCorpAssets.set({{500, true}});
    EXPECT_FALSE(isWealthLoading(*state));
    state->isLoadingAssets.set({{2, true}});
    EXPECT_TRUE(isWealthLoading(*state));
}

} // namespace global_wealth_data_test
