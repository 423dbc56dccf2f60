/*
 * Tests the Fuzzwork price import: parsing single CSV lines, taking the row date from a
 * Last-Modified header, reading the price source setting, and running full imports through
 * importDump into a SQLite file in a temporary folder. Before each test the fixture creates the
 * schema with PriceDatabase. For each import it gzips the CSV, writes it to dump.csv.gz and fills
 * a PriceDump with a fixed Last-Modified and import time. Results are read back with SQL or
 * through PriceDatabase. The tests check which rows survive pruning, how forge split prices are
 * chosen, and that a failed import leaves the earlier rows and the version row as they were.
 */
#include "staticdata/PriceImport.h"

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "platform/Settings.h"
#include "staticdata/FuzzworkError.h"
#include "staticdata/PriceDatabase.h"
#include "storage/SqliteDatabase.h"
#include "support/StaticDataFiles.h"
#include "support/StaticDataGenerator.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace price_import_test {

using staticdata::FuzzworkError;
using staticdata::PriceRow;
using storage::SqliteDatabase;


class PriceImportFixture : public ::testing::Test
{
protected:
    QString databasePath() const { return m_dir.filePath(QStringLiteral("fuzzwork.sqlite")); }
    // Creates the schema up front, so every test's imports and queries run against an existing,
    // empty database.
    void SetUp() override
    {
        staticdata::PriceDatabase service(databasePath());
        ASSERT_TRUE(service.openWithSchema());
    }

    // Imports `csv` (gzip-compressed on the way) under `date`; the error text, or
    // empty on success.
    QString import(const QByteArray &csv, const QString &date, const QString &etag = QStringLiteral("\"e1\""))
    {
        return importBytes(testsupport::gzipBytes(csv), date, etag);
    }
    QString importBytes(const QByteArray &gzip, const QString &date, const QString &etag = QStringLiteral("\"e1\""))
    {
        // Every call overwrites the same file, so only the latest dump is on disk.
        const QString gz = m_dir.filePath(QStringLiteral("dump.csv.gz"));
        QFile file(gz);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(gzip);
        file.close();
        staticdata::PriceDump dump;
        dump.gzipPath = gz;
        dump.databasePath = databasePath();
        dump.rowDate = date;
        dump.etag = etag;
        // A fixed header and import time; GeneratedAggregateImportsTheFiveRegions checks that both
        // reach the version row.
        dump.lastModified = QStringLiteral("Wed, 10 Dec 2026 23:30:00 GMT");
        dump.importedAt = QDateTime(QDate(2026, 12, 11), QTime(8, 0), QTimeZone::utc());
        try {
            staticdata::importDump(dump, staticdata::importRegions());
            return {};
        } catch (const FuzzworkError &error) {
            // Only a FuzzworkError becomes a returned text; any other exception fails the test.
            return error.userText();
        }
    }
    // Returns the text of the first column of each result row; the queries join several columns
    // with || so a row can be compared as one string.
    std::vector<std::string> rows(const char *sql)
    {
        const auto db = SqliteDatabase::open(databasePath(), SqliteDatabase::Mode::ReadOnly);
        std::vector<std::string> out;
        auto statement = db->prepare(sql);
        EXPECT_TRUE(statement) << sql;
        while (statement && statement->step() == storage::SqliteStatement::Step::Row)
            out.push_back(statement->text(0).toStdString());
        return out;
    }

    QTemporaryDir m_dir;
};

using Strings = std::vector<std::string>;

// Builds one line for region 10000002. The seven numbers fill the fields before the percentile,
// which becomes the ninth field, and a tenth field follows. An empty percentile gives an empty
// field.
QByteArray forgeLine(int type, bool buy, const char *percentile)
{
    return QByteArray("10000002|") + QByteArray::number(type) + (buy ? "|true" : "|false") + ",1,2,3,4,5,6,7,"
        + percentile + ",9\n";
}


TEST(PriceCsv, EdgeLines)
{
    const auto &regions = staticdata::importRegions();
    // The fields in order are region, type, buy flag, weighted average, max, min, median, volume
    // and percentile. The line's 0.3 and 12, the fifth and eighth fields, have no place in the
    // row.
    PriceRow full{10000002, 34, true, 5.5, 6, 4, 5.25, 1000, 5.75};
    PriceRow sell = full;
    sell.isBuy = false;
    PriceRow noPercentile = full;
    noPercentile.percentile.reset();
    PriceRow badNumbers = full;
    badNumbers.weightedAvg.reset();
    badNumbers.maxVal.reset();
    const struct {
        const char *why;
        std::string line;
        std::optional<PriceRow> row;
    } cases[] = {
        {"a full line", "10000002|34|true,5.5,6,4,0.3,5.25,1000,12,5.75,99", full},
        {"exactly nine fields", "10000002|34|true,5.5,6,4,0.3,5.25,1000,12,5.75", full},
        {"twelve fields, the rest ignored", "10000002|34|true,5.5,6,4,0.3,5.25,1000,12,5.75,1,2,3", full},
        {"eight fields", "10000002|34|true,5.5,6,4,0.3,5.25,1000,12", std::nullopt},
        {"the header", "what,weightedaverage,maxval,minval,stddev,median,volume,numorders,fivepercent", std::nullopt},
        {"any line starting with w", "w10000002|34|true,5.5,6,4,0.3,5.25,1000,12,5.75", std::nullopt},
        {"empty", "", std::nullopt},
        {"a two-part key", "10000002|34,5.5,6,4,0.3,5.25,1000,12,5.75", std::nullopt},
        {"a four-part key", "10000002|34|true|x,5.5,6,4,0.3,5.25,1000,12,5.75", std::nullopt},
        {"a region outside the five", "10000001|34|true,5.5,6,4,0.3,5.25,1000,12,5.75", std::nullopt},
        {"a station key", "60003760|34|true,5.5,6,4,0.3,5.25,1000,12,5.75", std::nullopt},
        {"an empty region", "|34|true,5.5,6,4,0.3,5.25,1000,12,5.75", std::nullopt},
        {"a type that is no number", "10000002|x|true,5.5,6,4,0.3,5.25,1000,12,5.75", std::nullopt},
        {"True is a sell row", "10000002|34|True,5.5,6,4,0.3,5.25,1000,12,5.75", sell},
        {"an empty percentile is NULL", "10000002|34|true,5.5,6,4,0.3,5.25,1000,12,", noPercentile},
        {"unparsable numbers are NULL", "10000002|34|true,abc,6x,4,0.3,5.25,1000,12,5.75", badNumbers},
        {"infinity and NaN are no numbers", "10000002|34|true,inf,nan,4,0.3,5.25,1000,12,5.75", badNumbers},
        {"in any spelling", "10000002|34|true,-INFINITY,+NaN,4,0.3,5.25,1000,12,5.75", badNumbers},
        {"not UTF-8", "10000002|34|true,5.5,6,4,\xff\xfe,5.25,1000,12,5.75", std::nullopt},
        {"a carriage return ends the last field", "10000002|34|true,5.5,6,4,0.3,5.25,1000,12,5.75\r", noPercentile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // nullopt means the line is skipped. Only a lowercase true marks a buy row. A number that
        // does not parse or is not finite becomes empty, while invalid UTF-8 or a bad key drops
        // the whole line. With a trailing carriage return, the ninth field does not parse, so the
        // percentile is empty.
        EXPECT_EQ(staticdata::parsePriceLine(c.line, regions), c.row);
    }
}

TEST(PriceDates, RowDateFromLastModified)
{
    const struct {
        std::optional<QString> header;
        std::optional<QString> date;
    } cases[] = {
        {QStringLiteral("Wed, 10 Dec 2026 23:30:00 GMT"), QStringLiteral("2026-12-10")},
        {QStringLiteral("Thu, 01 Jan 2026 00:00:00 GMT"), QStringLiteral("2026-01-01")},
        {QStringLiteral("2026-12-10T23:30:00Z"), std::nullopt},
        {QStringLiteral("Wed, 10 Dec 2026 23:30:00 +0200"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header.value_or(QStringLiteral("<none>")).toStdString());
        // Only the HTTP date form ending in GMT yields a day; ISO text, another offset, an empty
        // string and a missing header all give none.
        EXPECT_EQ(staticdata::rowDate(c.header), c.date);
    }
    // dayString takes the UTC calendar day, so 23:30 on the 10th is still 2026-12-10.
    EXPECT_EQ(staticdata::dayString(QDateTime(QDate(2026, 12, 10), QTime(23, 30), QTimeZone::utc())),
              QStringLiteral("2026-12-10"));
}

TEST(PriceSource, OnlyTheExactWordSelectsFuzzwork)
{
    platform::Settings settings;
    const struct {
        std::optional<QString> stored;
        staticdata::PriceSource source;
    } cases[] = {
        {QStringLiteral("fuzzwork"), staticdata::PriceSource::Fuzzwork},
        {QStringLiteral("esi"), staticdata::PriceSource::Esi},
        {QStringLiteral("Fuzzwork"), staticdata::PriceSource::Esi},
        {std::nullopt, staticdata::PriceSource::Esi},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<missing>")).toStdString());
        if (c.stored)
            settings.setValue(QStringLiteral("priceSource"), *c.stored);
        else
            settings.remove(QStringLiteral("priceSource"));
        // The match is exact and case-sensitive; any other text, or no stored value, selects Esi.
        EXPECT_EQ(staticdata::currentPriceSource(settings), c.source);
    }
    // Leaves the key absent once the test is done.
    settings.remove(QStringLiteral("priceSource"));
}

TEST_F(PriceImportFixture, GeneratedAggregateImportsTheFiveRegions)
{
    // The Tiny generated aggregate gives 200 rows over the five import regions, and 20 types get a
    // forge split price.
    EXPECT_EQ(importBytes(testsupport::priceAggregateGzip(testsupport::GeneratedSize::Tiny), QStringLiteral("2026-12-10")),
              QString());
    EXPECT_EQ(rows("SELECT count(*) FROM market_prices"), Strings{"200"});
    EXPECT_EQ(rows("SELECT count(DISTINCT region_id) FROM market_prices"), Strings{"5"});
    // importedAt is stored as ISO UTC text with a Z suffix, after the ETag, Last-Modified and row
    // date.
    EXPECT_EQ(rows("SELECT etag || ' ' || last_modified || ' ' || row_date || ' ' || imported_at FROM market_price_versions"),
              Strings{"\"e1\" Wed, 10 Dec 2026 23:30:00 GMT 2026-12-10 2026-12-11T08:00:00Z"});

    staticdata::PriceDatabase service(databasePath());
    ASSERT_TRUE(service.open());
    EXPECT_EQ(service.latestForgeSplitPrices().size(), 20);
    EXPECT_EQ(service.storedETag(), QStringLiteral("\"e1\""));
    EXPECT_EQ(service.lastRowDate(), QStringLiteral("2026-12-10"));
}

TEST_F(PriceImportFixture, ForgeSplitPrices)
{
    staticdata::PriceDatabase service(databasePath());
    // The service stays open across all the imports below and sees the result of each one.
    ASSERT_TRUE(service.open());
    EXPECT_TRUE(service.latestForgeSplitPrices().isEmpty());

    EXPECT_EQ(import("10000043|1|true,1,2,3,4,5,6,7,50,9\n", QStringLiteral("2026-12-10")), QString());
    EXPECT_TRUE(service.latestForgeSplitPrices().isEmpty()) << "other regions do not count";

    // Type 1 has both sides, type 2 only buy and type 3 only sell. Type 4 has a zero, type 5 two
    // empty percentiles, and type 6 sides of -5 and 5.
    QByteArray day = forgeLine(1, true, "100") + forgeLine(1, false, "110") + forgeLine(2, true, "100")
        + forgeLine(3, false, "120") + forgeLine(4, true, "0") + forgeLine(5, true, "") + forgeLine(5, false, "")
        + forgeLine(6, true, "-5") + forgeLine(6, false, "5");
    EXPECT_EQ(import(day, QStringLiteral("2026-12-09")), QString());
    // A later date in another region does not move the main region's latest date.
    EXPECT_EQ(import(forgeLine(1, true, "999") + forgeLine(1, false, "999"), QStringLiteral("2026-12-08")), QString());
    // Both sides give their mean, (100 + 110) / 2 = 105, and a single side gives its own value.
    // Types 4, 5 and 6 drop out: a zero, no value, and (-5 + 5) / 2 = 0. The 999 rows belong to
    // 2026-12-08, which is older than 2026-12-09, so they are not used.
    const QHash<qint64, double> expected{{1, 105.0}, {2, 100.0}, {3, 120.0}};
    EXPECT_EQ(service.latestForgeSplitPrices(), expected);
}

TEST_F(PriceImportFixture, PruningKeepsEightDatesAndArchivesTheMainRegion)
{
    // Ten daily imports in which type 1's sell price rises by one each day, so each archived day
    // has its own mean.
    for (int day = 1; day <= 10; ++day) {
        const QString date = QStringLiteral("2026-12-%1").arg(day, 2, 10, QLatin1Char('0'));
        QByteArray csv = forgeLine(1, true, "100") + forgeLine(1, false, QByteArray::number(100 + day).constData())
            + forgeLine(2, true, "50") + "10000043|1|true,1,2,3,4,5,6,7,8,9\n";
        ASSERT_EQ(import(csv, date), QString());
    }
    // Importing days 1 to 10 leaves only the eight latest dates, 12-03 to 12-10.
    EXPECT_EQ(rows("SELECT DISTINCT date FROM market_prices ORDER BY date"),
              (Strings{"2026-12-03", "2026-12-04", "2026-12-05", "2026-12-06", "2026-12-07", "2026-12-08", "2026-12-09",
                       "2026-12-10"}));
    // The other region keeps one row for each kept day, so pruning goes by date in every region.
    // The two pruned days are archived as type 1's mean: (100 + 101) / 2 = 100.5 and (100 + 102) /
    // 2 = 101.0.
    EXPECT_EQ(rows("SELECT count(*) FROM market_prices WHERE region_id = 10000043"), Strings{"8"});
    // Only type 1 has both sides; type 2's buy-only rows leave no history.
    EXPECT_EQ(rows("SELECT date || ' ' || type_id || ' ' || forge_split FROM market_price_history ORDER BY date"),
              (Strings{"2026-12-01 1 100.5", "2026-12-02 1 101.0"}));

    // Re-importing an archived date does not replace its history row.
    ASSERT_EQ(import(forgeLine(1, true, "500") + forgeLine(1, false, "500"), QStringLiteral("2026-12-01")), QString());
    EXPECT_EQ(rows("SELECT forge_split FROM market_price_history WHERE date = '2026-12-01'"), Strings{"100.5"});
    // Only one version row remains after all eleven imports.
    EXPECT_EQ(rows("SELECT count(*) FROM market_price_versions"), Strings{"1"});
}

TEST_F(PriceImportFixture, FailedImportKeepsThePreviousRows)
{
    const QByteArray csv = forgeLine(1, true, "100") + forgeLine(1, false, "110");
    ASSERT_EQ(import(csv, QStringLiteral("2026-12-10")), QString());
    // A snapshot of the day's rows, compared again at the end.
    const auto before = rows("SELECT date || type_id || is_buy || percentile FROM market_prices ORDER BY 1");

    QByteArray bigger;
    for (int type = 1; type <= 30000; ++type)
        bigger += forgeLine(type, true, "1");
    // Dropping the last 2000 bytes cuts into the DEFLATE data, not only into the 8-byte trailer.
    const QByteArray truncated = testsupport::gzipBytes(bigger).chopped(2000);
    EXPECT_EQ(importBytes(truncated, QStringLiteral("2026-12-10"), QStringLiteral("\"e2\"")),
              QStringLiteral("Fuzzwork dump was not valid gzip data."));
    EXPECT_EQ(importBytes("<html>not found</html>", QStringLiteral("2026-12-10"), QStringLiteral("\"e2\"")),
              QStringLiteral("Fuzzwork dump was not valid gzip data."));

    // A failure at the very end (here a trigger refusing the version row) also
    // takes back the deleted day, the new rows and the prune.
    {
        // Opened in its own block, so this handle goes out of scope before the import runs.
        const auto db = SqliteDatabase::open(databasePath());
        ASSERT_TRUE(db->exec("CREATE TRIGGER refuse BEFORE INSERT ON market_price_versions "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    // bigger holds 30000 buy lines for the same date, which would replace the rows in the snapshot
    // if the import went through.
    EXPECT_FALSE(import(bigger, QStringLiteral("2026-12-10"), QStringLiteral("\"e2\"")).isEmpty());

    EXPECT_EQ(rows("SELECT date || type_id || is_buy || percentile FROM market_prices ORDER BY 1"), before);
    EXPECT_EQ(rows("SELECT etag FROM market_price_versions"), Strings{"\"e1\""});
}

TEST_F(PriceImportFixture, AnAbortedTransactionStoresNoLaterRow)
{
    ASSERT_EQ(import(forgeLine(1, true, "100"), QStringLiteral("2026-12-10")), QString());
    const auto before = rows("SELECT date || type_id || is_buy || percentile FROM market_prices ORDER BY 1");

    // SQLite ending the transaction half-way, as a full disk or an I/O error does.
    {
        const auto db = SqliteDatabase::open(databasePath());
        // RAISE(ROLLBACK) ends the whole transaction in SQLite, unlike the ABORT above, which
        // undoes only the failing statement. Any insert after type 500 would then run outside a
        // transaction.
        ASSERT_TRUE(db->exec("CREATE TRIGGER full_disk BEFORE INSERT ON market_prices WHEN NEW.type_id = 500 "
                             "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END;"));
    }
    QByteArray csv;
    // Types 2 to 499 are inserted before the trigger fires at type 500.
    for (int type = 2; type <= 1000; ++type)
        csv += forgeLine(type, true, "1");
    // The error text names the failing step, which contains the word insert.
    EXPECT_TRUE(import(csv, QStringLiteral("2026-12-11"), QStringLiteral("\"e2\"")).contains(QStringLiteral("insert")));

    // Neither the rows stored before type 500 nor any row after it may remain.
    EXPECT_EQ(rows("SELECT date || type_id || is_buy || percentile FROM market_prices ORDER BY 1"), before);
    EXPECT_EQ(rows("SELECT etag FROM market_price_versions"), Strings{"\"e1\""});
}

TEST_F(PriceImportFixture, DatabaseProblems)
{
    // Reopening the removed path gives an empty database without the price tables, so the import's
    // first insert cannot be prepared.
    QFile::remove(databasePath());
    {
        const auto db = SqliteDatabase::open(databasePath());
        ASSERT_TRUE(db);
    }
    EXPECT_EQ(import(forgeLine(1, true, "1"), QStringLiteral("2026-12-10")),
              QStringLiteral("Fuzzwork import failed: prepare insert"));

    const QString folder = m_dir.filePath(QStringLiteral("folder.sqlite"));
    // A folder at the database path cannot be opened. none.gz does not exist, yet the database
    // error is the one reported.
    QDir().mkpath(folder);
    staticdata::PriceDump dump;
    dump.gzipPath = m_dir.filePath(QStringLiteral("none.gz"));
    dump.databasePath = folder;
    dump.rowDate = QStringLiteral("2026-12-10");
    try {
        staticdata::importDump(dump, staticdata::importRegions());
        FAIL() << "a folder is no database";
    } catch (const FuzzworkError &error) {
        EXPECT_EQ(error.userText(), QStringLiteral("Could not open the Fuzzwork price database."));
    }
}

} // namespace price_import_test
