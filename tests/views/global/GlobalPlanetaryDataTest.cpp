/*
 * Tests the plain functions behind the global planetary tab. gatherColonies tags each character's
 * colonies and sorts them by soonest extractor expiry, putting colonies with no expiry last in
 * gathering order. characterPlanetTypes lists the distinct types of one character or of all
 * characters. filterTaggedColonies narrows by character, exact type and search text, and
 * shownColony finds the colony for the sheet only within the list it is given. The fixture holds
 * two characters and five colonies, with expiries timed from a fixed Now.
 */
#include "views/global/GlobalPlanetaryData.h"

#include <gtest/gtest.h>

#include "views/global/GlobalAssetsFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_planetary_data_test {

using namespace globaltest;


// Expiries are given in seconds after this fixed instant, so the sort order is the same on every
// run.
const QDateTime Now{QDate(2026, 5, 14), QTime(12, 0), Qt::UTC};

// A nullopt expiry leaves nextExtractorExpiry unset, and a null product leaves
// extractorProductName unset.
records::EVEPlanetaryColony colony(qint64 id, const char *planet, const char *type, std::optional<qint64> expiresIn,
                                   const char *system = "Jita", const char *product = nullptr)
{
    records::EVEPlanetaryColony c;
    c.id = id;
    c.planetName = QString::fromUtf8(planet);
    c.planetType = QString::fromUtf8(type);
    c.systemName = QString::fromUtf8(system);
    if (expiresIn)
        c.nextExtractorExpiry = Now.addSecs(*expiresIn);
    if (product)
        c.extractorProductName = QString::fromUtf8(product);
    return c;
}

std::vector<QString> ids(const std::vector<global::TaggedColony> &colonies)
{
    std::vector<QString> out;
    for (const auto &item : colonies)
        out.push_back(item.id());
    return out;
}

class GlobalPlanetaryDataTest : public ::testing::Test
{
protected:
    std::vector<records::EVECharacter> characters{character(1, "Alice Alpha"), character(2, "Bob Bravo")};
    // Expiries: colony 10 has none, 11 is two days away, 12 is an hour away, 20 has none, and 21
    // is an hour away.
    app::PerID<std::vector<records::EVEPlanetaryColony>> held{
        {1, {colony(10, "Jita IV", "barren", std::nullopt), colony(11, "Jita V", "gas", 2 * 86400, "Jita", "Noble Gas"),
             colony(12, "Jita VI", "temperate", 3600)}},
        {2, {colony(20, "Amarr I", "lava", std::nullopt, "Amarr"), colony(21, "Amarr II", "barren", 3600, "Amarr")}},
    };
    std::vector<global::TaggedColony> all = global::gatherColonies(characters, held);
};


TEST_F(GlobalPlanetaryDataTest, SoonestExpiryFirstNoneLastInGatheringOrder)
{
    // Trace: 12 and 21 both expire at +3600 and keep their gathering order, character 1 before
    // character 2. Then comes 11 at two days, and last 10 and 20, which have no expiry, again in
    // gathering order.
    EXPECT_EQ(ids(all), (std::vector<QString>{"1-12", "2-21", "1-11", "1-10", "2-20"}));
    EXPECT_EQ(global::distantFuture(), QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST_F(GlobalPlanetaryDataTest, PlanetTypesOfTheChosenCharacter)
{
    // Character 0 yields the types of every character, each type once and sorted. Character 7 owns
    // no colony and yields none.
    EXPECT_EQ(global::characterPlanetTypes(all, 0), (std::vector<QString>{"barren", "gas", "lava", "temperate"}));
    EXPECT_EQ(global::characterPlanetTypes(all, 2), (std::vector<QString>{"barren", "lava"}));
    EXPECT_TRUE(global::characterPlanetTypes(all, 7).empty());
}

TEST_F(GlobalPlanetaryDataTest, FilterAndSearch)
{
    const struct {
        const char *why;
        qint64 character;
        const char *type;
        const char *search;
        std::vector<QString> ids;
    } cases[] = {
        {"nothing chosen", 0, "", "", {"1-12", "2-21", "1-11", "1-10", "2-20"}},
        {"one character", 2, "", "", {"2-21", "2-20"}},
        {"a type, exactly as stored", 0, "barren", "", {"2-21", "1-10"}},
        {"a type in other letter case matches nothing", 0, "Barren", "", {}},
        {"capitals find a system", 0, "", "AMARR", {"2-21", "2-20"}},
        {"the extracted product", 0, "", "noble", {"1-11"}},
        {"part of a character's name", 0, "", "alpha", {"1-12", "1-11", "1-10"}},
        {"a leading blank must be there", 0, "", " v", {"1-12", "1-11"}},
        {"no match", 0, "", "zzz", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ids(global::filterTaggedColonies(all, c.character, QString::fromUtf8(c.type),
                                                   QString::fromUtf8(c.search))),
                  c.ids);
    }
}

TEST_F(GlobalPlanetaryDataTest, TheSheetShowsOnlyAListedColony)
{
    EXPECT_FALSE(global::shownColony(all, std::nullopt));
    const auto open = global::shownColony(all, QStringLiteral("2-21"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->colony.planetName, "Amarr II");
    // Filtering to character 1 drops colony 2-21, so the sheet cannot open on it even though the
    // colony still exists in `all`.
    const auto filtered = global::filterTaggedColonies(all, 1, QString(), QString());
    EXPECT_FALSE(global::shownColony(filtered, QStringLiteral("2-21"))) << "filtered out: no sheet";
    EXPECT_EQ(global::planetaryPlaceholderTitle(false), "No Planetary Colonies");
    EXPECT_EQ(global::planetaryPlaceholderTitle(true), "No Results");
}

} // namespace global_planetary_data_test
