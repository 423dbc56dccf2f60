/*
 * Checks the pure helpers behind the global industry view. gatherJobs merges character and
 * corporation job lists into tagged jobs sorted by end date, and ownerActivities and
 * filterTaggedJobs work on that merged list. The owner label, placeholder, missing-entry and flag
 * helpers are checked on their own. The fixture gathers the list once per test from two characters
 * and one corporation. Each end time is an offset from a fixed instant, so the order never depends
 * on the real clock. Tagged ids read "owner-job", and the expectations compare those ids.
 */
#include "views/global/GlobalIndustryData.h"

#include <gtest/gtest.h>

#include "views/global/GlobalAssetsFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_industry_data_test {

using namespace globaltest;


// Fixed instant that every end date is offset from, so sort order and ties are the same on every
// run.
const QDateTime Now{QDate(2026, 5, 14), QTime(12, 0), Qt::UTC};

// endsIn is in seconds from Now, so a negative value gives a job that has already ended. A null
// product leaves productTypeName unset, so only the blueprint, location or owner can match a
// search.
records::EVEIndustryJob job(qint64 id, qint64 activity, qint64 endsIn, const char *blueprint = "Drake Blueprint",
                            const char *product = nullptr, const char *location = "Jita")
{
    records::EVEIndustryJob j;
    j.id = id;
    j.activityID = activity;
    j.blueprintTypeName = QString::fromUtf8(blueprint);
    if (product)
        j.productTypeName = QString::fromUtf8(product);
    j.locationName = QString::fromUtf8(location);
    j.endDate = Now.addSecs(endsIn);
    return j;
}

// Reduces tagged jobs to their ids in order, so one comparison checks a whole ordering.
std::vector<QString> ids(const std::vector<global::TaggedJob> &jobs)
{
    std::vector<QString> out;
    for (const auto &item : jobs)
        out.push_back(item.id());
    return out;
}

class GlobalIndustryDataTest : public ::testing::Test
{
protected:
    // Owner ids 1 and 2 key the job lists below, and this order decides ties between equal end
    // dates.
    std::vector<records::EVECharacter> owners{character(1, "Alice Alpha"), character(2, "Bob Bravo")};
    // Job 11 ended a day ago, and jobs 12 and 20 end exactly at Now. Activities 9 and 11 read the
    // same label later, which the menu and filter tests depend on.
    app::PerID<std::vector<records::EVEIndustryJob>> jobs{
        {1, {job(10, 1, 3600, "Drake Blueprint", "Drake"), job(11, 9, -86400, "Fulleride Reaction Formula"),
             job(12, 5, 0, "Rifter Blueprint")}},
        {2, {job(20, 11, 0, "Hybrid Reaction Formula", nullptr, "Amarr"), job(21, 8, 7200, "Hulk Blueprint", "Hulk")}},
    };
    // Ends at Now like jobs 12 and 20, giving a three-way tie across both characters and the
    // corporation.
    app::PerID<std::vector<records::EVEIndustryJob>> corporationJobs{{98, {job(30, 1, 0, "Orca Blueprint", "Orca")}}};
    std::vector<global::TaggedJob> all =
        global::gatherJobs(owners, jobs, {corporation(98, "Demo Industries")}, corporationJobs);
};


TEST_F(GlobalIndustryDataTest, SoonestEndFirstEqualEndsInGatheringOrder)
{
    // Job 11 ended 86400 seconds before Now and comes first. Jobs 12, 20 and 30 all end at Now and
    // keep gathering order, characters before the corporation. Then come the jobs due in 3600 and
    // 7200 seconds.
    EXPECT_EQ(ids(all), (std::vector<QString>{"1-11", "1-12", "2-20", "98-30", "1-10", "2-21"}))
        << "ended first; at one instant the characters in order, then the corporation";
    // Index 3 is job 30, so its tag must be marked as a corporation and carry the corporation's
    // name.
    EXPECT_TRUE(all[3].character.isCorporation.value_or(false));
    EXPECT_EQ(all[3].character.name, "Demo Industries");

    // An empty list must pass through the sort unchanged.
    std::vector<global::TaggedJob> none;
    global::sortByEndDate(none);
    EXPECT_TRUE(none.empty());
}

// Owner 0 covers every owner. Options come back sorted by activity id, and ids 9 and 11 stay two
// options though both read "Reactions". An id with no jobs, like 7, gets no options.
TEST_F(GlobalIndustryDataTest, ActivitiesOfTheChosenOwner)
{
    const struct {
        qint64 owner;
        std::vector<std::pair<qint64, QString>> activities;
    } cases[] = {
        {0, {{1, "Manufacturing"}, {5, "Copying"}, {8, "Invention"}, {9, "Reactions"}, {11, "Reactions"}}},
        {2, {{8, "Invention"}, {11, "Reactions"}}},
        {98, {{1, "Manufacturing"}}},
        {7, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owner);
        std::vector<std::pair<qint64, QString>> got;
        for (const auto &option : global::ownerActivities(all, c.owner))
            got.emplace_back(option.id, option.label);
        EXPECT_EQ(got, c.activities);
    }
}

// The search matches blueprint, product, location or owner name, ignoring case but not trimming
// blanks. " blueprint" therefore matches only the four names with a word before it, not the two
// reaction formulas. Results keep the merged end-date order.
TEST_F(GlobalIndustryDataTest, FilterAndSearch)
{
    const struct {
        const char *why;
        qint64 owner;
        qint64 activity;
        const char *search;
        std::vector<QString> ids;
    } cases[] = {
        {"nothing chosen", 0, 0, "", {"1-11", "1-12", "2-20", "98-30", "1-10", "2-21"}},
        {"one owner", 2, 0, "", {"2-20", "2-21"}},
        {"the corporation", 98, 0, "", {"98-30"}},
        {"an activity", 0, 1, "", {"98-30", "1-10"}},
        {"activity 9 is not 11", 0, 9, "", {"1-11"}},
        {"capitals find any case", 0, 0, "DRAKE", {"1-10"}},
        {"the product", 0, 0, "hulk", {"2-21"}},
        {"the location", 0, 0, "amar", {"2-20"}},
        {"part of an owner's name", 0, 0, "bravo", {"2-20", "2-21"}},
        {"a leading blank must be there", 0, 0, " blueprint", {"1-12", "98-30", "1-10", "2-21"}},
        {"a trailing blank too", 0, 0, "drake ", {"1-10"}},
        {"no match", 0, 0, "zzz", {}},
        {"an owner no longer listed still filters", 5, 0, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Every case filters the same merged list, so the expected ids are subsequences of the
        // full order.
        EXPECT_EQ(ids(global::filterTaggedJobs(all, c.owner, c.activity, QString::fromUtf8(c.search))), c.ids);
    }
}

// Owner 0 and any id missing from the list both read "All Characters". industryPlaceholderTitle
// gives "No Industry Jobs" for false and "No Results" for true.
TEST(GlobalOwnerTexts, TitlesPlaceholdersAndLoads)
{
    const std::vector<records::EVECharacter> owners{character(1, "Alice Alpha"), character(98, "Demo Industries")};
    EXPECT_EQ(global::ownerFilterLabel(owners, 0), "All Characters");
    EXPECT_EQ(global::ownerFilterLabel(owners, 98), "Demo Industries");
    EXPECT_EQ(global::ownerFilterLabel(owners, 5), "All Characters") << "a vanished owner";
    EXPECT_EQ(global::industryPlaceholderTitle(false), "No Industry Jobs");
    EXPECT_EQ(global::industryPlaceholderTitle(true), "No Results");

    const app::PerID<std::vector<records::EVEIndustryJob>> held{{1, {}}};
    // Owner 1 has a key holding an empty list, which counts as loaded, so only 98 is reported.
    const auto missing = global::ownersWithoutEntry(owners, held);
    ASSERT_EQ(missing.size(), 1u) << "an empty list counts as loaded";
    EXPECT_EQ(missing[0].id, 98);
    EXPECT_TRUE(global::anyOwnerFlagged(owners, app::Flags{{98, true}}));
    // Owner 1's flag is false and owner 7 is not listed, so neither counts.
    EXPECT_FALSE(global::anyOwnerFlagged(owners, app::Flags{{1, false}, {7, true}}));
}

} // namespace global_industry_data_test
