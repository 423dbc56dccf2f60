/*
 * Defines the price schema, the read side of the price database and small helpers for the import
 * and the settings. market_prices holds buy and sell statistics per date, region and type.
 * archiveAndPrune folds older rows of the ForgeRegionID region into market_price_history and then
 * deletes old rows. market_price_versions keeps a single row (id 1) with the imported file's ETag,
 * Last-Modified, row date and import time. PriceDatabase opens its file on demand, and every query
 * gives an empty result while it is closed.
 */
#include "staticdata/PriceDatabase.h"

#include "common/Dates.h"
#include "platform/Settings.h"
#include "storage/SqliteDatabase.h"

namespace staticdata {

using storage::SqliteDatabase;
using storage::SqliteStatement;

namespace {

constexpr std::string_view Schema = R"(
CREATE TABLE IF NOT EXISTS market_prices (
    date TEXT NOT NULL, region_id INTEGER NOT NULL, type_id INTEGER NOT NULL, is_buy INTEGER NOT NULL,
    weighted_avg REAL, max_val REAL, min_val REAL, median REAL, volume REAL, percentile REAL,
    PRIMARY KEY (date, region_id, type_id, is_buy));
CREATE INDEX IF NOT EXISTS idx_mp_lookup ON market_prices (region_id, type_id, date);
CREATE TABLE IF NOT EXISTS market_price_history (
    date TEXT NOT NULL, type_id INTEGER NOT NULL, forge_split REAL NOT NULL,
    PRIMARY KEY (date, type_id));
CREATE TABLE IF NOT EXISTS market_price_versions (
    id INTEGER PRIMARY KEY CHECK (id = 1), etag TEXT, last_modified TEXT, row_date TEXT, imported_at TEXT);
)";

} // namespace

const QSet<qint64> &importRegions()
{
    static const QSet<qint64> regions{10000002, 10000043, 10000032, 10000030, 10000042};
    return regions;
}

bool createPriceSchema(SqliteDatabase &db)
{
    // Every statement uses IF NOT EXISTS, so running the schema on an existing database changes
    // nothing.
    return db.exec(Schema);
}

bool archiveAndPrune(SqliteDatabase &db)
{
    // The region is a constant of ours, spliced in as decimal text.
    static_assert(ForgeRegionID == 10000002);
    // Let the newest date in the table be D. Rows dated before D minus 7 days are archived per
    // date and type as the mean of the buy and sell percentiles, and only where both sides exist.
    // INSERT OR IGNORE keeps any pair already archived as it was. The DELETE then removes old rows
    // of every region, including those that had only one side, and it runs only if archiving
    // succeeded.
    return db.exec("INSERT OR IGNORE INTO market_price_history (date, type_id, forge_split)"
            " SELECT date, type_id,"
            " (MAX(CASE WHEN is_buy = 1 THEN percentile END) + MAX(CASE WHEN is_buy = 0 THEN percentile END)) / 2.0"
            " FROM market_prices"
            " WHERE region_id = 10000002 AND date < date((SELECT MAX(date) FROM market_prices), '-7 days')"
            " GROUP BY date, type_id"
            " HAVING MAX(CASE WHEN is_buy = 1 THEN percentile END) IS NOT NULL"
            " AND MAX(CASE WHEN is_buy = 0 THEN percentile END) IS NOT NULL;")
        && db.exec("DELETE FROM market_prices WHERE date < date((SELECT MAX(date) FROM market_prices), '-7 days');");
}

QString dayString(const QDateTime &when)
{
    // Converting to UTC first means a local late evening can already give the next day's text.
    return when.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> rowDate(const std::optional<QString> &lastModified)
{
    if (!lastModified)
        return std::nullopt;
    // Any header that fails to parse gives none, and FuzzworkService then falls back to the day of
    // the import.
    const auto date = common::parseHttpDate(lastModified->trimmed().toLatin1());
    if (!date)
        return std::nullopt;
    return dayString(*date);
}

PriceDatabase::PriceDatabase(QString path) : m_path(std::move(path)) {}

PriceDatabase::~PriceDatabase() = default;

bool PriceDatabase::open()
{
    if (!m_db)
        m_db = SqliteDatabase::open(m_path);
    return m_db != nullptr;
}

bool PriceDatabase::openWithSchema()
{
    if (!open())
        return false;
    // A failure to create the schema is not reported; the open connection alone counts as success.
    createPriceSchema(*m_db);
    return true;
}

void PriceDatabase::close()
{
    m_db.reset();
}

std::optional<QString> PriceDatabase::queryString(std::string_view sql) const
{
    if (!m_db)
        return std::nullopt;
    auto statement = m_db->prepare(sql);
    if (!statement || statement->step() != SqliteStatement::Step::Row)
        return std::nullopt;
    // Reads only the first column of the first row; a closed database, a failed prepare or no row
    // all give none.
    return statement->optionalText(0);
}

std::optional<QString> PriceDatabase::storedETag() const
{
    return queryString("SELECT etag FROM market_price_versions WHERE id = 1");
}

std::optional<QString> PriceDatabase::lastRowDate() const
{
    return queryString("SELECT row_date FROM market_price_versions WHERE id = 1");
}

QHash<qint64, double> PriceDatabase::latestForgeSplitPrices() const
{
    QHash<qint64, double> prices;
    if (!m_db)
        return prices;
    auto statement = m_db->prepare("SELECT type_id,"
                                   " MAX(CASE WHEN is_buy = 1 THEN percentile END) AS buy_pct,"
                                   " MAX(CASE WHEN is_buy = 0 THEN percentile END) AS sell_pct"
                                   " FROM market_prices"
                                   " WHERE region_id = ? AND date = (SELECT MAX(date) FROM market_prices WHERE region_id = ?)"
                                   " GROUP BY type_id");
    if (!statement)
        return prices;
    statement->bind(1, ForgeRegionID);
    statement->bind(2, ForgeRegionID);
    while (statement->step() == SqliteStatement::Step::Row) {
        const auto buy = statement->optionalReal(1);
        const auto sell = statement->optionalReal(2);
        if (!buy && !sell)
            continue;
        // Buy 10 and sell 14 give 12, and buy 10 alone gives 10. Results of zero or below are
        // dropped.
        const double price = buy && sell ? (*buy + *sell) * 0.5 : buy ? *buy : *sell;
        if (price > 0)
            prices.insert(statement->int64(0), price);
    }
    return prices;
}

PriceSource currentPriceSource(const platform::Settings &settings)
{
    // Any stored text other than exactly "fuzzwork" selects Esi.
    return settings.text(QStringLiteral("priceSource")) == QStringLiteral("fuzzwork") ? PriceSource::Fuzzwork
                                                                                      : PriceSource::Esi;
}

QString priceSourceText(PriceSource source)
{
    // Gives the same spellings that currentPriceSource reads back.
    return source == PriceSource::Fuzzwork ? QStringLiteral("fuzzwork") : QStringLiteral("esi");
}

} // namespace staticdata
