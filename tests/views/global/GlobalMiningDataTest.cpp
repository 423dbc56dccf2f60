#include "views/global/GlobalMiningData.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "GlobalTestParts.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_mining_data_test {

using namespace global;
using globaltest::pilot;
using globaltest::texts;


const QTimeZone Zone("America/Los_Angeles");
const QDateTime Now(QDate(2026, 5, 14), QTime(20, 0), Qt::UTC);

// Ledger lines are dated 00:00 UTC, which is the evening before in Los Angeles.
records::EVEMiningEntry line(int daysAgo, const char *type, qint64 typeID, qint64 quantity = 100)
{
    records::EVEMiningEntry e;
    e.date = QDateTime(Now.date().addDays(-daysAgo), QTime(0, 0), Qt::UTC);
    e.typeName = QString::fromUtf8(type);
    e.typeID = typeID;
    e.solarSystemID = 30000142;
    e.solarSystemName = QStringLiteral("Jita");
    e.quantity = quantity;
    return e;
}

std::vector<QString> rows(const std::vector<TaggedEntry> &pairs)
{
    std::vector<QString> out;
    for (const auto &pair : pairs)
        out.push_back(pair.character->name + QLatin1Char(':') + pair.entry->typeName);
    return out;
}

class GlobalMining : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ledgers = {{1, {line(0, "Veldspar", 1), line(1, "Scordite", 2), line(0, "Scordite", 2)}},
                   {2, {line(0, "Veldspar", 1), line(0, "arkonor", 3), line(20, "Pyerite", 4)}},
                   {9, {line(0, "Unlisted", 5)}}};
        all = allEntries(characters, ledgers);
    }

    std::vector<records::EVECharacter> characters{pilot(1, "Aria"), pilot(2, "Brin"), pilot(3, "Cato")};
    LedgersByCharacter ledgers;
    std::vector<TaggedEntry> all;
};


TEST_F(GlobalMining, MergedNewestFirstWithTiesInCharacterOrder)
{
    EXPECT_EQ(rows(all), (std::vector<QString>{"Aria:Veldspar", "Aria:Scordite", "Brin:Veldspar", "Brin:arkonor",
                                               "Aria:Scordite", "Brin:Pyerite"}));
    EXPECT_EQ(all.front().id(), QStringLiteral("1-") + all.front().entry->id());
}

TEST_F(GlobalMining, RangeAndContributors)
{
    const auto week = filteredEntries(all, records::MiningTimeRange::Kind::Last7Days, Now);
    EXPECT_EQ(week.size(), 5u);
    EXPECT_EQ(filteredEntries(all, records::MiningTimeRange::Kind::AllTime, Now).size(), 6u);
    const auto ids = [this](const std::vector<TaggedEntry> &filtered) {
        std::vector<qint64> order;
        for (const auto &c : contributors(characters, filtered))
            order.push_back(c.id);
        return order;
    };
    EXPECT_EQ(ids(week), (std::vector<qint64>{1, 2})) << "3 lines before 2";
    EXPECT_EQ(ids(all), (std::vector<qint64>{1, 2})) << "equal counts keep the list order";
    auto bigEntry = *all[0].entry;
    bigEntry.quantity = 1000000;
    const TaggedEntry bigLine{all[0].character, &bigEntry};
    EXPECT_EQ(ids({bigLine, all[2], all[3]}), (std::vector<qint64>{2, 1})) << "lines count, not units";
    EXPECT_EQ(entryTypeIDs(characters, ledgers), (QSet<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(summaryEntries(week).size(), 5u);
}

TEST_F(GlobalMining, DaysNewestFirstWithRowsByTypeName)
{
    const auto days = dayGroups(all, Zone, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].date, QDateTime(QDate(2026, 5, 13), QTime(0, 0), Zone));
    EXPECT_EQ(days[0].label, QStringLiteral("May 13, 2026"));
    EXPECT_EQ(rows(days[0].entries),
              (std::vector<QString>{"Aria:Scordite", "Aria:Veldspar", "Brin:Veldspar", "Brin:arkonor"}));
    EXPECT_EQ(rows(days[1].entries), (std::vector<QString>{"Aria:Scordite"}));
    EXPECT_EQ(days[2].label, QStringLiteral("Apr 23, 2026"));
    EXPECT_TRUE(dayGroups({}, Zone, QLocale()).empty());
}

TEST_F(GlobalMining, ContentAndRow)
{
    const struct {
        bool anyEntry, loading, anyInRange, summary;
        MiningContent content;
    } cases[] = {
        {false, false, false, true, MiningContent::NoData},
        {false, true, false, true, MiningContent::NoEntriesInRange},
        {true, false, false, true, MiningContent::NoEntriesInRange},
        {true, false, true, true, MiningContent::Summary},
        {true, true, true, false, MiningContent::Ledger},
    };
    for (const auto &c : cases)
        EXPECT_EQ(miningContent(c.anyEntry, c.loading, c.anyInRange, c.summary), c.content);

    auto ore = line(0, "Veldspar", 1, 12000);
    ore.volumePerUnit = 16;
    const auto row = globalMiningRow(pilot(1, "Aria"), ore);
    ASSERT_EQ(row.trailing.size(), 2u);
    EXPECT_EQ(row.trailing[0].parts.at(0).text, ore.formattedQuantity());
    EXPECT_EQ(row.trailing[1].parts.at(0).text, records::formatVolume(192000));
    EXPECT_EQ(row.lines.at(1).parts.at(0).text, QStringLiteral("Aria"));
    ore.volumePerUnit = 0;
    EXPECT_EQ(globalMiningRow(pilot(1, "Aria"), ore).trailing.size(), 1u);
}

} // namespace global_mining_data_test
