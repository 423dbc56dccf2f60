/*
 * Pins demo mode's sample data to fixed numbers: asset valuations, per-character differences
 * chosen by index, the corporation's wallet journals and the generated wealth history. Every dated
 * sample is built from the same fixed Now, so the dates compared here are exact.
 */
#include "app/DemoData.h"

#include <gtest/gtest.h>

using namespace app::demo;

namespace {

// A fixed instant keeps every date derived from it the same across runs.
const QDateTime Now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

} // namespace

TEST(DemoData, SampleValuationsAtTheSamplePrices)
{
    EXPECT_DOUBLE_EQ(demoAssetValue(demoAssets(0)), 4'211'530'000.0);
    EXPECT_DOUBLE_EQ(demoAssetValue(demoAssets(1)), 4'211'530'000.0);
    EXPECT_DOUBLE_EQ(demoAssetValue(demoCorporation(Now).assets), 8'077'720'000.0);
    EXPECT_EQ(demoAssetValue({}), 0.0);

    // Starting from character 0's assets, the expected value drops exactly the worth of the first
    // two changed items, so clearing the third item's copy flag must leave the total unchanged.
    std::vector<records::EVEAsset> odd = demoAssets(0);
    odd[0].isBlueprintCopy = true; // the Raven no longer counts
    odd[1].typeID = 999999;        // nor an unpriced type
    odd[2].isBlueprintCopy = false;
    EXPECT_DOUBLE_EQ(demoAssetValue(odd), 4'211'530'000.0 - 232'000'000.0 - 2 * 38'000'000.0);
}

// Two screens read a stack differently (the count shows 1 for a singleton, the
// global list its quantity), so a sample singleton must be one item.
TEST(DemoData, EverySampleSingletonIsOneItem)
{
    std::vector<records::EVEAsset> all = demoAssets(0);
    for (const records::EVEAsset &asset : demoAssets(1))
        all.push_back(asset);
    for (const records::EVEAsset &asset : demoCorporation(Now).assets)
        all.push_back(asset);
    for (const records::EVEAsset &asset : all)
        if (asset.isSingleton) {
            EXPECT_EQ(asset.quantity, 1) << asset.id << " " << asset.typeName.toStdString();
        }
}

TEST(DemoData, CharactersDifferByIndexWhereTheSampleSaysSo)
{
    const records::EVESkillsData first = demoSkills(0);
    const records::EVESkillsData second = demoSkills(1);
    EXPECT_EQ(first.skills.size(), 12u);
    EXPECT_EQ(first.totalSP, 26'397'550);
    EXPECT_EQ(second.totalSP, 27'597'550);
    EXPECT_EQ(first.unallocatedSP, 25'000);
    EXPECT_EQ(second.unallocatedSP, 0);

    // The index selects the second character's variants: its first asset and second contract carry
    // their own IDs.
    EXPECT_EQ(demoAssets(1).front().id, 1100);
    EXPECT_EQ(demoContracts(1, Now).at(1).id, 5000011);
    const auto contracts = demoContracts(0, Now);
    EXPECT_EQ(contracts.at(0).price, 0);
    EXPECT_EQ(contracts.at(0).reward, 25'000'000);
    EXPECT_EQ(contracts.at(1).price, 1'450'000'000);
    EXPECT_EQ(demoContractBids(Now).at(0).amount, 1'400'000'000);
    EXPECT_EQ(demoColonies(0, Now).size(), 2u);
    ASSERT_EQ(demoColonies(1, Now).size(), 1u);
    EXPECT_FALSE(demoColonies(1, Now).front().nextExtractorExpiry.has_value());
    EXPECT_EQ(demoKillmails(1, Now).at(1).victim.characterID, SecondCharacterID);
    EXPECT_NE(demoKillmails(0, Now).at(0).hash, demoKillmails(0, Now).at(1).hash);
    EXPECT_TRUE(demoKillmails(0, Now).at(0).hash.startsWith(QStringLiteral("demohash")));
    const auto jobs = demoIndustryJobs(0, Now);
    // This job's end date lies before Now, yet its status is still "active", so the sample does
    // not derive status from dates.
    EXPECT_LT(jobs.at(1).endDate, Now);
    EXPECT_EQ(jobs.at(1).status, QStringLiteral("active"));
}

TEST(DemoData, CorporationJournalBalancesFollowTheAmounts)
{
    const DemoCorporationData &corp = demoCorporation(Now);
    EXPECT_EQ(corp.corporation.directorCharacterID, FirstCharacterID);
    EXPECT_EQ(corp.corporation.roles.roles, QSet<QString>{QStringLiteral("Director")});
    double total = 0;
    for (const records::EVECorpWalletDivision &division : corp.walletDivisions) {
        total += division.balance;
        const auto &entries = corp.walletJournal.value(division.division);
        ASSERT_FALSE(entries.empty());
        EXPECT_DOUBLE_EQ(*entries.front().balance, division.balance) << "newest entry carries the wallet balance";
        // Entries run newest first, so each entry's balance must equal the next older balance plus
        // its own amount: with an older balance of 80 and an amount of 20, the newer one reads
        // 100. The tolerance absorbs floating-point rounding.
        for (std::size_t i = 0; i + 1 < entries.size(); ++i)
            EXPECT_NEAR(*entries[i + 1].balance + *entries[i].amount, *entries[i].balance, 1e-3) << division.division;
    }
    EXPECT_DOUBLE_EQ(total, 17'660'000'000.0);
}

TEST(DemoData, WealthHistoryIsSeededByTheOwnerAndDatedBackFromNow)
{
    const std::vector<records::WealthPoint> points = makeDemoWealthHistory(Now);
    // The 273 points form three owner blocks of 91 daily points each, running from 90 days back to
    // today. Indices 0 to 90 belong to the first character and 182 to 272 to the corporation,
    // which the cases and the last-date check rely on.
    ASSERT_EQ(points.size(), 273u);
    const struct {
        const char *why;
        std::size_t index;
        qint64 owner;
        double wallet;
        double assets;
    } cases[] = {
        {"first character, 90 days back", 0, FirstCharacterID, 2'650'935'306.25, 2'327'358'020.17},
        {"first character, today", 90, FirstCharacterID, 4'884'119'625.00, 4'073'257'047.04},
        {"corporation, 90 days back", 182, CorporationID, 9'680'733'414.00, 4'403'880'857.99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const records::WealthPoint &point = points.at(c.index);
        EXPECT_EQ(point.ownerID, c.owner);
        EXPECT_NEAR(point.wallet, c.wallet, 1e-2);
        EXPECT_NEAR(point.assets, c.assets, 1e-2);
    }
    EXPECT_TRUE(points.at(182).isCorp);
    // The oldest point sits exactly 90 days of 86400 seconds before Now, neighbouring points are
    // one day apart, and the last point is Now itself.
    EXPECT_EQ(points.at(0).date, Now.addSecs(-90 * 86400));
    EXPECT_EQ(points.at(1).date.secsTo(points.at(2).date), 86400);
    EXPECT_EQ(points.at(272).date, Now);
}
