#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

namespace platform {
class Settings;
}
namespace storage {
class SqliteDatabase;
}

namespace staticdata {

// The market's main trade region; the price query and the history read only it.
inline constexpr qint64 ForgeRegionID = 10000002;

// The regions whose rows the price import stores.
[[nodiscard]] const QSet<qint64> &importRegions();

// The price database's schema; every statement is "IF NOT EXISTS", so running it
// on each start is harmless. Returns false when it did not run through.
bool createPriceSchema(storage::SqliteDatabase &db);

// Copies the buy/sell mean of the main region's rows that are about to leave the
// eight-date window into the history (an existing history row stays), then deletes
// those rows from every region. Runs inside the import's transaction. False when a
// statement failed.
[[nodiscard]] bool archiveAndPrune(storage::SqliteDatabase &db);

// "yyyy-MM-dd" of a point in time, in UTC.
[[nodiscard]] QString dayString(const QDateTime &when);

// The UTC day of an HTTP Last-Modified date ("Wed, 10 Dec 2026 23:30:00 GMT", or one
// of the older forms HTTP allows), or empty when the text is absent or not such a date.
[[nodiscard]] std::optional<QString> rowDate(const std::optional<QString> &lastModified);

// The service's own connection to fuzzwork.sqlite and the queries it answers. A
// closed or unopenable database answers every query with its empty result.
class PriceDatabase final
{
public:
    explicit PriceDatabase(QString path);
    ~PriceDatabase();
    PriceDatabase(const PriceDatabase &) = delete;
    PriceDatabase &operator=(const PriceDatabase &) = delete;

    // Opens the file (creating it) when no connection is held. The schema is
    // created by the first open only, as the service does at start-up.
    bool open();
    bool openWithSchema();
    void close();
    [[nodiscard]] bool isOpen() const { return m_db != nullptr; }
    [[nodiscard]] const QString &path() const { return m_path; }

    // Column 0 of the first row as text; empty when there is no row, the value is
    // NULL or the statement cannot be prepared.
    [[nodiscard]] std::optional<QString> queryString(std::string_view sql) const;
    [[nodiscard]] std::optional<QString> storedETag() const;
    [[nodiscard]] std::optional<QString> lastRowDate() const;

    // Type ID -> price of the main region at its own latest date: the mean of the
    // buy and sell percentile when both exist, else the one that does; only
    // prices above 0 are kept.
    [[nodiscard]] QHash<qint64, double> latestForgeSplitPrices() const;

private:
    QString m_path;
    std::unique_ptr<storage::SqliteDatabase> m_db;
};

// Where valuations take their market prices from (user setting "priceSource").
enum class PriceSource { Esi, Fuzzwork };

// Fuzzwork only for the exact text "fuzzwork"; anything else, or nothing, is ESI.
[[nodiscard]] PriceSource currentPriceSource(const platform::Settings &settings);
[[nodiscard]] QString priceSourceText(PriceSource source);

} // namespace staticdata
