/*
 * Checks the pure helpers behind the global mining view. allEntries merges per-character ledgers
 * into tagged entries, newest first. filteredEntries, contributors, dayGroups and summaryEntries
 * each work on that merged list. MiningSummaryGather keeps a summary per character, and it must
 * match one rebuilt from the merged list after every change. Lines are dated from a fixed instant
 * and grouped in a fixed time zone and locale, so day boundaries and labels are stable. The last
 * test covers which content the view picks from four flags, and the trailing columns of one ledger
 * row.
 */
#include "views/global/GlobalMiningData.h"

#include <functional>
#include <map>
#include <set>

#include <QLocale>

#include <gtest/gtest.h>

#include "GlobalTestParts.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace global_mining_data_test {

using namespace global;
using globaltest::pilot;
using globaltest::texts;


// Lies behind UTC, so a ledger line dated at midnight UTC falls on the previous local day.
const QTimeZone Zone("America/Los_Angeles");
// In Zone this is early afternoon of the same calendar date, so Now and the day-0 lines land on
// different local days.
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

// Labels each pair as owner name and type name through the pointers TaggedEntry holds.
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
        // Fixes the default locale so anything formatted with it reads the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Character 9 has a ledger but is not listed, and character 3 is listed with no ledger, so
        // neither adds lines. The lower-case type name checks ordering inside a day.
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
    // Day-0 lines come first, each character's in ledger order, then Aria's line from one day ago,
    // then Brin's from twenty. The unlisted ledger never appears.
    EXPECT_EQ(rows(all), (std::vector<QString>{"Aria:Veldspar", "Aria:Scordite", "Brin:Veldspar", "Brin:arkonor",
                                               "Aria:Scordite", "Brin:Pyerite"}));
    // A tagged id is the owner id, a dash, then the entry's own id.
    EXPECT_EQ(all.front().id(), QStringLiteral("1-") + all.front().entry->id());
}

TEST_F(GlobalMining, RangeAndContributors)
{
    // Only Brin's line from twenty days ago falls outside the last seven days.
    const auto week = filteredEntries(all, records::MiningTimeRange::Kind::Last7Days, Now);
    EXPECT_EQ(week.size(), 5u);
    EXPECT_EQ(filteredEntries(all, records::MiningTimeRange::Kind::AllTime, Now).size(), 6u);
    // Captures this for the fixture's character list, which contributors is ordered against.
    const auto ids = [this](const std::vector<TaggedEntry> &filtered) {
        std::vector<qint64> order;
        for (const auto &c : contributors(characters, filtered))
            order.push_back(c.id);
        return order;
    };
    // In the week Aria has 3 lines and Brin 2. Cato has none and is left out.
    EXPECT_EQ(ids(week), (std::vector<qint64>{1, 2})) << "3 lines before 2";
    EXPECT_EQ(ids(all), (std::vector<qint64>{1, 2})) << "equal counts keep the list order";
    // A local copy with a huge quantity. bigLine only points at it, so it must outlive the call
    // below.
    auto bigEntry = *all[0].entry;
    bigEntry.quantity = 1000000;
    const TaggedEntry bigLine{all[0].character, &bigEntry};
    // Brin's two lines outrank Aria's single line, however many units it holds.
    EXPECT_EQ(ids({bigLine, all[2], all[3]}), (std::vector<qint64>{2, 1})) << "lines count, not units";
    // Type 5 belongs only to the unlisted character 9, so it is not collected.
    EXPECT_EQ(entryTypeIDs(characters, ledgers), (QSet<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(summaryEntries(week).size(), 5u);
}

TEST_F(GlobalMining, DaysNewestFirstWithRowsByTypeName)
{
    // Groups by local calendar day in Zone, newest day first, with labels in the given locale.
    const auto days = dayGroups(all, Zone, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(days.size(), 3u);
    // The day-0 lines fall at midnight UTC, so their group is the previous local day, starting at
    // local midnight.
    EXPECT_EQ(days[0].date, QDateTime(QDate(2026, 5, 13), QTime(0, 0), Zone));
    EXPECT_EQ(days[0].label, QStringLiteral("May 13, 2026"));
    // Within a day the lower-case name sorts after the capitalised ones.
    EXPECT_EQ(rows(days[0].entries),
              (std::vector<QString>{"Aria:Scordite", "Aria:Veldspar", "Brin:Veldspar", "Brin:arkonor"}));
    EXPECT_EQ(rows(days[1].entries), (std::vector<QString>{"Aria:Scordite"}));
    EXPECT_EQ(days[2].label, QStringLiteral("Apr 23, 2026"));
    // No entries gives no groups.
    EXPECT_TRUE(dayGroups({}, Zone, QLocale()).empty());
}

// The summary kept up per character agrees with the one worked out from the merged
// list, step after step, and a change of one ledger sums that ledger only.
TEST_F(GlobalMining, SummaryKeptUpPerCharacterMatchesTheMergedList)
{
    // Holds one folded result per character that persists across steps, so the fold counts show
    // which ledgers were summed again.
    MiningSummaryGather gather;
    // Shares type 1 with Veldspar under another name and is thirty days old, so it counts only
    // under the widest ranges.
    auto renamed = line(30, "Veldspar (old name)", 1, 7);
    renamed.volumePerUnit = 0.1;
    auto heavy = line(0, "Pyerite", 4, 5000);
    heavy.volumePerUnit = 0.3;
    // A default QDateTime is invalid and gives the Spodumain line no date.
    QDateTime undated;
    auto noDate = line(0, "Spodumain", 6, 3);
    noDate.date = undated;
    // Covers only days that ended before Now, from two days back to one day back.
    const auto customRange = records::MiningTimeRange::custom(Now.addDays(-2), Now.addDays(-1));
    using Edit = std::function<void(LedgersByCharacter &, std::vector<records::EVECharacter> &, std::set<qint64> &)>;
    // Each step may edit ledgers or the character list and name the ledgers it changed. Later
    // steps see earlier edits. A removed ledger that is not forgotten folds nothing, yet the
    // summary must still match.
    const struct {
        const char *why;
        records::MiningTimeRange range;
        Edit edit;
        std::map<qint64, int> folds; // after the step
    } steps[] = {
        {"first gather folds each ledger once", records::MiningTimeRange::Kind::AllTime, nullptr, {{1, 1}, {2, 1}}},
        {"a new range folds nothing", records::MiningTimeRange::Kind::Last7Days, nullptr, {{1, 1}, {2, 1}}},
        {"one ledger changes: only it is folded again", records::MiningTimeRange::Kind::Last7Days,
         [&](LedgersByCharacter &l, auto &, std::set<qint64> &changed) {
             l[2].push_back(heavy);
             l[2].push_back(renamed);
             changed.insert(2);
         },
         {{1, 1}, {2, 2}}},
        {"the last line of a type names it", records::MiningTimeRange::Kind::AllTime, nullptr, {{1, 1}, {2, 2}}},
        {"today only", records::MiningTimeRange::Kind::Today, nullptr, {{1, 1}, {2, 2}}},
        {"a custom range of past days", customRange, nullptr, {{1, 1}, {2, 2}}},
        {"a line without a date", records::MiningTimeRange::Kind::AllTime,
         [&](LedgersByCharacter &l, auto &, std::set<qint64> &changed) {
             l[1].insert(l[1].begin(), noDate);
             changed.insert(1);
         },
         {{1, 2}, {2, 2}}},
        {"a character leaves the list with its days", records::MiningTimeRange::Kind::AllTime,
         [&](LedgersByCharacter &, std::vector<records::EVECharacter> &c, std::set<qint64> &) { c.erase(c.begin()); },
         {{1, 2}, {2, 2}}},
        {"and comes back: folded afresh", records::MiningTimeRange::Kind::Last30Days,
         [&](LedgersByCharacter &, std::vector<records::EVECharacter> &c, std::set<qint64> &) {
             c.insert(c.begin(), pilot(1, "Aria"));
         },
         {{1, 3}, {2, 2}}},
        {"a ledger emptied", records::MiningTimeRange::Kind::AllTime,
         [&](LedgersByCharacter &l, auto &, std::set<qint64> &changed) {
             l[2].clear();
             changed.insert(2);
         },
         {{1, 3}, {2, 3}}},
        {"a ledger gone", records::MiningTimeRange::Kind::AllTime,
         [&](LedgersByCharacter &l, auto &, std::set<qint64> &) { l.remove(1); }, {{1, 3}, {2, 3}}},
    };
    // Each step edits first, then forgets each changed ledger, then gathers. Only forgotten
    // ledgers and characters that rejoin the list are folded again.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.why);
        std::set<qint64> changed;
        if (step.edit)
            step.edit(ledgers, characters, changed);
        for (const qint64 id : changed)
            gather.forget(id);
        const auto summary = gather.gather(characters, ledgers, step.range, Now, Zone);

        // The reference merges all ledgers again and filters with the range itself, independent of
        // the gather's cache.
        const auto merged = allEntries(characters, ledgers);
        std::vector<TaggedEntry> filtered;
        for (const auto &pair : merged)
            if (step.range.contains(pair.entry->date, Now, Zone))
                filtered.push_back(pair);
        const auto lines = summaryEntries(filtered);
        // Both sides go through the same empty price table, so only type, name, quantity and
        // volume are compared.
        const auto expected = records::oreRows(lines, {});
        auto rowsGathered = summary.rows;
        records::priceOreRows(rowsGathered, {});
        ASSERT_EQ(rowsGathered.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rowsGathered[i].typeID, expected[i].typeID);
            EXPECT_EQ(rowsGathered[i].name, expected[i].name);
            EXPECT_EQ(rowsGathered[i].quantity, expected[i].quantity);
            EXPECT_DOUBLE_EQ(rowsGathered[i].volume, expected[i].volume);
        }
        EXPECT_EQ(summary.days, records::daysActive(lines, Zone));
        std::vector<qint64> ids;
        for (const auto &c : summary.contributors)
            ids.push_back(c.id);
        std::vector<qint64> expectedIds;
        for (const auto &c : contributors(characters, filtered))
            expectedIds.push_back(c.id);
        EXPECT_EQ(ids, expectedIds);
        // lines counts every merged line, in range or not.
        EXPECT_EQ(summary.lines, static_cast<qint64>(merged.size()));
        // anyInRange is true exactly when some merged line falls in the step's range.
        EXPECT_EQ(summary.anyInRange, !filtered.empty());
        for (const auto &[id, folds] : step.folds)
            EXPECT_EQ(gather.foldsOf(id), folds) << id;
    }
}

TEST_F(GlobalMining, ContentAndRow)
{
    // The argument order is anyEntry, loading, anyInRange, summary. With no entries at all,
    // loading turns NoData into NoEntriesInRange. When lines are in range, the summary flag
    // decides between Summary and Ledger.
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

    // The volume column is quantity times volume per unit: 12000 × 16 = 192000.
    auto ore = line(0, "Veldspar", 1, 12000);
    ore.volumePerUnit = 16;
    const auto row = globalMiningRow(pilot(1, "Aria"), ore);
    ASSERT_EQ(row.trailing.size(), 2u);
    EXPECT_EQ(row.trailing[0].parts.at(0).text, ore.formattedQuantity());
    EXPECT_EQ(row.trailing[1].parts.at(0).text, records::formatVolume(192000));
    // The second line of the row names the owner.
    EXPECT_EQ(row.lines.at(1).parts.at(0).text, QStringLiteral("Aria"));
    // With no volume per unit, only the quantity column is shown.
    ore.volumePerUnit = 0;
    EXPECT_EQ(globalMiningRow(pilot(1, "Aria"), ore).trailing.size(), 1u);
}

} // namespace global_mining_data_test
