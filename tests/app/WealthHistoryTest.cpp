/*
 * Tests how AppState turns characters, corporations, wallets, assets and market prices into one
 * stored wealth row per owner and day, and how wealth history is read back per range. A fixture
 * builds a fresh AppState over a ManualClock it keeps a handle to, so tests can move time while a
 * snapshot is running. populate() supplies a complete set of owners, and individual cases then
 * break one piece of it. Snapshots are awaited with QCoro::waitFor and checked through the
 * persistent store, and free tests cover the range and day-text helpers in records.
 */
#include "app/WealthHistory.h"

#include <cstdlib>
#include <ctime>
#include <functional>

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "storage/PersistentStore.h"

using namespace app;

namespace {

// Fixed midday UTC instant that every fixture clock starts at; the expected day text "2026-12-10"
// follows from it.
const QDateTime Noon(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC);

// Sets TZ for one test and puts the previous zone back.
class ZoneScope
{
public:
    // Saves TZ's current value and whether it was set before overwriting it, so the destructor can
    // restore the exact prior environment, including an unset TZ.
    explicit ZoneScope(const char *zone)
        : m_previous(qEnvironmentVariable("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C runtime reread TZ; without it, local-time conversions would keep using
        // the old zone.
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_previous.toLocal8Bit());
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QString m_previous;
    bool m_had;
};

// Builds an asset whose id is derived from type and quantity, e.g. asset(34, 3) gets id 343;
// snapshots value it by type and quantity.
records::EVEAsset asset(qint64 typeID, qint64 quantity)
{
    records::EVEAsset a;
    a.id = typeID * 10 + quantity;
    a.typeID = typeID;
    a.quantity = quantity;
    return a;
}

class WealthHistoryTest : public ::testing::Test
{
protected:
    // Wipes settings and the app data directory first, so nothing persisted by an earlier test or
    // loop case reaches the new AppState's store.
    void SetUp() override
    {
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        QDir().mkpath(platform::appDataDir());
        AppEnvironment environment;
        // The shared clock pointer is copied in, so later clock->advance or clock->set calls in a
        // test move the time AppState reads.
        environment.clock = clock;
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        // URL opening always reports failure, so tests never launch anything.
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.wealth");
        state = std::make_unique<AppState>(std::move(environment));
    }

    void TearDown() override
    {
        state.reset();
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    }

    // Two characters and an included corporation with everything a snapshot needs.
    void populate()
    {
        records::EVECharacter alpha;
        alpha.id = 11;
        alpha.name = QStringLiteral("Alpha");
        records::EVECharacter beta;
        beta.id = 12;
        beta.name = QStringLiteral("Beta");
        state->characters.set({alpha, beta});
        records::EVECharacterInfo rich;
        rich.walletBalance = 1500;
        records::EVECharacterInfo poor;
        poor.walletBalance = -20;
        state->charInfo.set({{11, rich}, {12, poor}});
        records::EVEAsset copy = asset(34, 3);
        copy.isBlueprintCopy = true;
        // Alpha holds three units of type 34, a blueprint copy of the same type, and two units of
        // type 35; Beta gets an empty but present asset entry, which the first test shows a
        // snapshot requires.
        state->assets.set({{11, {asset(34, 3), copy, asset(35, 2)}}, {12, {}}});
        // Type 35 is priced below zero and is expected to add nothing, so Alpha's value is 3 × 100
        // = 300.
        state->assetMarketPrices.set({{34, 100.0}, {35, -5.0}});
        records::EVECorporation corporation;
        corporation.id = 500;
        corporation.name = QStringLiteral("Holdings");
        state->corporations.set({corporation});
        state->setIncludeCorpsInGlobalStats(true);
        state->setIncludedGlobalCorpIDs({500});
        // Two wallet divisions of 700 and 50 give the corporation's expected wallet of 750; its
        // ten type-34 units give 10 × 100 = 1000.
        state->corpWalletDivisions.set({{500, {{1, QStringLiteral("Master"), 700}, {2, QString(), 50}}}});
        state->corpAssets.set({{500, {asset(34, 10)}}});
    }

    std::vector<storage::WealthRecord> stored() const { return state->persistentStore().wealthHistory(); }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(Noon);
    std::unique_ptr<AppState> state;
};


// Each case breaks one input of a full populate(). Rows is 3 only when every owner can be valued,
// 0 when any required piece is missing, and 2 when the corporation is excluded.
TEST_F(WealthHistoryTest, ASnapshotWritesEveryOwnerOrNobody)
{
    const struct {
        const char *why;
        std::function<void(AppState &)> change;
        std::size_t rows;
    } cases[] = {
        {"everything present", [](AppState &) {}, 3},
        {"demo mode writes nothing", [](AppState &s) { s.isDemoMode.set(true); }, 0},
        {"no prices yet", [](AppState &s) { s.assetMarketPrices.set({}); }, 0},
        {"a character without its asset entry", [](AppState &s) { s.assets.mutate([](auto &m) { m.remove(12); }); }, 0},
        {"a character without its information", [](AppState &s) { s.charInfo.mutate([](auto &m) { m.remove(11); }); }, 0},
        {"a corporation without its assets", [](AppState &s) { s.corpAssets.set({}); }, 0},
        {"a corporation without its divisions", [](AppState &s) { s.corpWalletDivisions.set({}); }, 0},
        {"an excluded corporation needs nothing", [](AppState &s) {
             s.setIncludeCorpsInGlobalStats(false);
             s.corpAssets.set({});
         }, 2},
        {"no owners at all", [](AppState &s) {
             s.characters.set({});
             s.setIncludeCorpsInGlobalStats(false);
         }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // TearDown then SetUp gives each case its own fresh AppState and emptied store, since the
        // fixture itself only resets once per TEST_F.
        TearDown();
        SetUp();
        populate();
        c.change(*state);
        const quint64 version = state->wealthHistoryVersion.get();
        QCoro::waitFor(state->recordWealthSnapshot());
        EXPECT_EQ(stored().size(), c.rows);
        // The version counter moves by exactly one when rows were written and stays put when the
        // snapshot wrote nothing.
        EXPECT_EQ(state->wealthHistoryVersion.get(), version + (c.rows > 0 ? 1 : 0));
    }
}

TEST_F(WealthHistoryTest, RowsCarryWalletsAndMarketValueOfTheDay)
{
    populate();
    QCoro::waitFor(state->recordWealthSnapshot());
    const std::vector<storage::WealthRecord> expected{
        // The copy and the type priced below zero add nothing.
        {11, QStringLiteral("Alpha"), false, QStringLiteral("2026-12-10"), 1500, 300},
        {12, QStringLiteral("Beta"), false, QStringLiteral("2026-12-10"), -20, 0},
        {500, QStringLiteral("Holdings"), true, QStringLiteral("2026-12-10"), 750, 1000},
    };
    EXPECT_EQ(stored(), expected);

    // A second run the same day replaces the day's rows.
    clock->advance(3'600'000);
    // A rename and a new wallet an hour later, still on the same UTC day, must overwrite Alpha's
    // row rather than add a fourth.
    state->characters.mutate([](auto &list) { list[0].name = QStringLiteral("Alpha Prime"); });
    state->charInfo.mutate([](auto &m) { m[11].walletBalance = 99; });
    QCoro::waitFor(state->recordWealthSnapshot());
    const std::vector<storage::WealthRecord> rows = stored();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].ownerName, QStringLiteral("Alpha Prime"));
    EXPECT_EQ(rows[0].wallet, 99);
}

// The rows are valued and written away from the main thread, but hold what the state
// held when the refresh ended: whatever changes while they are worked out, in the
// items, the prices, the wallets, the names or the clock, waits for the next snapshot.
TEST_F(WealthHistoryTest, RowsHoldTheStateOfTheMomentTheSnapshotIsTaken)
{
    populate();
    // The task is created but not awaited, so the changes below happen while the snapshot is in
    // flight.
    auto recording = state->recordWealthSnapshot();
    state->assets.setAt(11, std::vector<records::EVEAsset>{asset(34, 1000)});
    state->corpAssets.mutateAt(500, [](std::vector<records::EVEAsset> &list) { list.front().quantity = 1; });
    state->assetMarketPrices.set({{34, 1.0}});
    state->charInfo.mutate([](auto &m) { m[12].walletBalance = 5; });
    state->characters.mutate([](auto &list) { list[0].name = QStringLiteral("Renamed"); });
    // A full day later, the rows must still carry 2026-12-10, the day on which the snapshot began.
    clock->advance(86'400'000);
    QCoro::waitFor(std::move(recording));
    const std::vector<storage::WealthRecord> expected{
        {11, QStringLiteral("Alpha"), false, QStringLiteral("2026-12-10"), 1500, 300},
        {12, QStringLiteral("Beta"), false, QStringLiteral("2026-12-10"), -20, 0},
        {500, QStringLiteral("Holdings"), true, QStringLiteral("2026-12-10"), 750, 1000},
    };
    EXPECT_EQ(stored(), expected);
}

TEST_F(WealthHistoryTest, TheDayIsTheUtcDayOfTheSnapshot)
{
    const ZoneScope zone("America/Los_Angeles");
    populate();
    // 23:30 Pacific on the 10th is 07:30 UTC on the 11th, which is the day expected below.
    clock->set(QDateTime(QDate(2026, 12, 10), QTime(23, 30), Qt::LocalTime));
    QCoro::waitFor(state->recordWealthSnapshot());
    ASSERT_FALSE(stored().empty());
    EXPECT_EQ(stored().front().date, QStringLiteral("2026-12-11"));
}

TEST_F(WealthHistoryTest, StoredHistoryStartsOnTheUtcDayOfTheRangeStart)
{
    const ZoneScope zone("Europe/Berlin");
    std::vector<storage::WealthRecord> rows;
    // The rows include days around the Berlin spring clock change and "2026-02-30", which is not a
    // valid date.
    for (const char *day : {"2026-03-22", "2026-03-23", "2026-03-24", "2026-03-29", "2026-03-30", "2026-02-30"})
        rows.push_back({7, QStringLiteral("Seven"), false, QString::fromLatin1(day), 1, 2});
    ASSERT_TRUE(state->persistentStore().upsertWealthRecord(rows).result());
    // 01:30 summer time, the day after the clocks went forward: a week earlier by the
    // calendar is 01:30 winter time on the 23rd, 00:30 UTC, so the 22nd stays out
    // (seven times 24 hours would have reached back to 23:30 UTC on the 22nd).
    const QDateTime now(QDate(2026, 3, 30), QTime(1, 30), Qt::LocalTime);
    clock->set(now);
    QStringList days;
    for (const records::WealthPoint &point : state->wealthHistory(records::TrackerRange::Week))
        days << records::wealthDayText(point.date);
    EXPECT_EQ(days, (QStringList{QStringLiteral("2026-03-23"), QStringLiteral("2026-03-24"),
                                 QStringLiteral("2026-03-29"), QStringLiteral("2026-03-30")}));

    // All returns every row, oldest day text first; a day that is no date is dated now.
    const std::vector<records::WealthPoint> all = state->wealthHistory(records::TrackerRange::All);
    // All six rows come back, including the unparseable one; "2026-02-30" sorts before
    // "2026-03-22" as text, so it comes first and carries the current time.
    ASSERT_EQ(all.size(), 6U);
    EXPECT_EQ(all[0].date, now);
    EXPECT_EQ(records::wealthDayText(all[1].date), QStringLiteral("2026-03-22"));
}

TEST_F(WealthHistoryTest, DemoHistoryIsFilteredByTheExactInstant)
{
    // The test expects Month to start exactly at Noon.addDays(-30); points one second before, at
    // and after that start probe the boundary.
    const QDateTime start = Noon.addDays(-30);
    std::vector<records::WealthPoint> demo;
    for (qint64 seconds : {-1, 0, 1})
        demo.push_back({1, QStringLiteral("Demo"), false, start.addSecs(seconds), 1, 1});
    demo.push_back({2, QStringLiteral("Corp"), true, start.addDays(-200), 5, 5});
    state->isDemoMode.set(true);
    state->demoWealthHistory.set(demo);
    const std::vector<records::WealthPoint> month = state->wealthHistory(records::TrackerRange::Month);
    // The point one second early is dropped and the one exactly at the start is kept, so the start
    // is inclusive; the corporation point 200 days further back shows up only under All.
    ASSERT_EQ(month.size(), 2U);
    EXPECT_EQ(month[0].date, start);
    EXPECT_EQ(month[1].date, start.addSecs(1));
    EXPECT_EQ(state->wealthHistory(records::TrackerRange::All).size(), 4U);
    // Even with demo history present, demo mode keeps a snapshot from writing to the store.
    QCoro::waitFor(state->recordWealthSnapshot());
    EXPECT_TRUE(stored().empty());
}

TEST(WealthRecords, RangesAreMadeOnlyFromTheirOwnTexts)
{
    for (records::TrackerRange range : records::allTrackerRanges)
        EXPECT_EQ(records::trackerRangeFromText(records::trackerRangeText(range)), range);
    // Near-miss spellings, an empty string and other formats are all rejected.
    for (const char *text : {"7d", "all", "", "30 D", "1y"})
        EXPECT_FALSE(records::trackerRangeFromText(QString::fromLatin1(text))) << text;
    // All has no start, so every point is included.
    EXPECT_FALSE(records::trackerRangeStart(records::TrackerRange::All, Noon));
}

TEST(WealthRecords, DayTextsAndPointIdentity)
{
    // A valid day text becomes midnight UTC of that day.
    EXPECT_EQ(records::parseWealthDay(QStringLiteral("1970-01-02")),
              QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC));
    // Impossible dates, missing zero padding, empty text and a trailing time are all rejected.
    for (const char *bad : {"2026-02-30", "x", "", "2026-2-3", "2026-12-10T00:00"})
        EXPECT_FALSE(records::parseWealthDay(QString::fromLatin1(bad))) << bad;
    records::WealthPoint point;
    point.ownerID = 42;
    point.date = QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::UTC);
    // The id joins the owner id and the date's time since the epoch; midnight UTC on 1970-01-02 is
    // 86400 seconds after it.
    EXPECT_EQ(point.id(), QStringLiteral("42-86400.0"));
}

} // namespace
