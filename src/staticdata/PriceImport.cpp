#include "staticdata/PriceImport.h"

#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#include <span>

#include <QFile>
#include <QFileInfo>

#include <simdjson.h>
#include <sqlite3.h>

#include "staticdata/FuzzworkError.h"
#include "staticdata/GzipLines.h"
#include "staticdata/PriceDatabase.h"
#include "storage/SqliteDatabase.h"

namespace staticdata {

using storage::SqliteDatabase;

namespace {

std::optional<qint64> parseInt64(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<double> parseDouble(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which are no price.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void bindOptional(sqlite3_stmt *statement, int index, const std::optional<double> &value)
{
    if (value)
        sqlite3_bind_double(statement, index, *value);
    else
        sqlite3_bind_null(statement, index);
}

QByteArray readDump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FuzzworkError::importFailed(QStringLiteral("Cannot read %1 (%2)").arg(QFileInfo(path).fileName(), file.errorString()));
    if (file.size() > MaxPriceDumpBytes)
        throw FuzzworkError::importFailed(QStringLiteral("The downloaded file is too large"));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FuzzworkError::importFailed(QStringLiteral("Cannot read %1 (%2)").arg(QFileInfo(path).fileName(), file.errorString()));
    return bytes;
}

// Batches passed from the decoding thread to the importing one. Bounded, so a
// slow import holds back the decoding instead of filling memory.
template<typename Batch>
class BatchQueue final
{
public:
    static constexpr std::size_t Capacity = 8;

    // False once the consumer has given up: the producer should stop.
    bool push(Batch &&batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_batches.size() < Capacity || m_abandoned; });
        if (m_abandoned)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    // The producer's end, with its failure if it had one.
    void finish(std::exception_ptr failure)
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_failure = std::move(failure);
        m_changed.notify_all();
    }
    void abandon()
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_changed.notify_all();
    }
    // The next batch; empty after the last one. Rethrows the producer's failure.
    std::optional<Batch> pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_batches.empty() || m_finished; });
        if (!m_batches.empty()) {
            Batch batch = std::move(m_batches.front());
            m_batches.pop_front();
            m_changed.notify_all();
            return batch;
        }
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::nullopt;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    bool m_finished = false;
    bool m_abandoned = false;
    std::exception_ptr m_failure;
};

// Decodes `file` (inflating, cutting and parsing the lines) on a thread of its own
// and passes each usable row to `onRow` on this one, so decoding and inserting
// overlap. Rows arrive in file order. A decoding failure reaches the caller after
// the rows before it; a failure of `onRow` stops the decoding. The other thread
// has ended when this returns or throws.
void forEachPriceRowInParallel(const QByteArray &file, const QSet<qint64> &regions,
                               const std::function<void(const PriceRow &)> &onRow)
{
    BatchQueue<std::vector<PriceRow>> queue;
    std::thread decoding([&file, &regions, &queue] {
        struct Abandoned
        {
        };
        try {
            inflateGzipBlocks(std::span(reinterpret_cast<const unsigned char *>(file.constData()),
                                        static_cast<std::size_t>(file.size())),
                              [&](std::string &&block) {
                                  std::vector<PriceRow> rows;
                                  forEachLine(block, [&](std::string_view line) {
                                      if (auto row = parsePriceLine(line, regions))
                                          rows.push_back(*row);
                                  });
                                  if (!rows.empty() && !queue.push(std::move(rows)))
                                      throw Abandoned{};
                              });
            queue.finish(nullptr);
        } catch (const Abandoned &) {
            queue.finish(nullptr);
        } catch (...) {
            queue.finish(std::current_exception());
        }
    });
    try {
        while (const auto rows = queue.pop()) {
            for (const PriceRow &row : *rows)
                onRow(row);
        }
    } catch (...) {
        queue.abandon();
        decoding.join();
        throw;
    }
    decoding.join();
}

} // namespace

std::optional<PriceRow> parsePriceLine(std::string_view line, const QSet<qint64> &regions)
{
    if (line.empty() || line.front() == 'w')
        return std::nullopt;
    // The key is checked first: most lines belong to other regions, and every skip
    // condition is independent, so the order changes nothing but the speed.
    const std::size_t keyEnd = std::min(line.find(','), line.size());
    const std::string_view key = line.substr(0, keyEnd);
    const std::size_t bar1 = key.find('|');
    if (bar1 == std::string_view::npos)
        return std::nullopt;
    const std::size_t bar2 = key.find('|', bar1 + 1);
    if (bar2 == std::string_view::npos || key.find('|', bar2 + 1) != std::string_view::npos)
        return std::nullopt;
    const auto region = parseInt64(key.substr(0, bar1));
    if (!region || !regions.contains(*region))
        return std::nullopt;
    const auto type = parseInt64(key.substr(bar1 + 1, bar2 - bar1 - 1));
    if (!type)
        return std::nullopt;
    if (!simdjson::validate_utf8(line.data(), line.size()))
        return std::nullopt;

    std::array<std::string_view, 9> fields;
    fields[0] = key;
    std::size_t count = 1;
    std::size_t start = keyEnd + 1;
    while (count < fields.size() && start <= line.size()) {
        const std::size_t comma = std::min(line.find(',', start), line.size());
        fields[count++] = line.substr(start, comma - start);
        start = comma + 1;
    }
    if (keyEnd >= line.size() || count < fields.size())
        return std::nullopt;

    PriceRow row;
    row.regionID = *region;
    row.typeID = *type;
    row.isBuy = key.substr(bar2 + 1) == "true";
    row.weightedAvg = parseDouble(fields[1]);
    row.maxVal = parseDouble(fields[2]);
    row.minVal = parseDouble(fields[3]);
    row.median = parseDouble(fields[5]);
    row.volume = parseDouble(fields[6]);
    row.percentile = parseDouble(fields[8]);
    return row;
}

void importDump(const PriceDump &dump, const QSet<qint64> &regions)
{
    auto db = SqliteDatabase::open(dump.databasePath);
    if (!db)
        throw FuzzworkError::openFailed();
    db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA cache_size=-16000;");
    // A day of rows is a little more than the page cache: without this, SQLite
    // writes pages to the log mid-transaction and then again at the commit. The
    // cache grows for the one transaction instead (some 20 MB at today's size).
    db->exec("PRAGMA cache_spill=OFF;");

    auto deleteDay = db->prepare("DELETE FROM market_prices WHERE date = ?");
    auto insert = db->prepare("INSERT OR REPLACE INTO market_prices (date, region_id, type_id, is_buy, weighted_avg,"
                              " max_val, min_val, median, volume, percentile) VALUES (?,?,?,?,?,?,?,?,?,?)");
    if (!insert)
        throw FuzzworkError::importFailed(QStringLiteral("prepare insert"));

    // IMMEDIATE takes the write lock now: a writer we cannot get past must fail the
    // import here, not turn every insert into a silently skipped row.
    if (!db->exec("BEGIN IMMEDIATE"))
        throw FuzzworkError::importFailed(QStringLiteral("begin"));
    // SQLite gives up the whole transaction on some failures (disk full, I/O error);
    // every later statement would then commit on its own.
    const auto requireTransaction = [&db](const char *step) {
        if (sqlite3_get_autocommit(db->ptr()))
            throw FuzzworkError::importFailed(QStringLiteral("%1: %2").arg(QLatin1String(step), db->errorMessage()));
    };
    try {
        if (!deleteDay)
            throw FuzzworkError::importFailed(QStringLiteral("prepare delete"));
        deleteDay->bind(1, dump.rowDate);
        if (deleteDay->step() == storage::SqliteStatement::Step::Error)
            throw FuzzworkError::importFailed(QStringLiteral("delete the day's rows"));
        const QByteArray file = readDump(dump.gzipPath);
        const QByteArray date = dump.rowDate.toUtf8();
        sqlite3_stmt *row = insert->ptr();
        forEachPriceRowInParallel(file, regions, [&](const PriceRow &parsed) {
            sqlite3_bind_text(row, 1, date.constData(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(row, 2, parsed.regionID);
            sqlite3_bind_int64(row, 3, parsed.typeID);
            sqlite3_bind_int(row, 4, parsed.isBuy ? 1 : 0);
            bindOptional(row, 5, parsed.weightedAvg);
            bindOptional(row, 6, parsed.maxVal);
            bindOptional(row, 7, parsed.minVal);
            bindOptional(row, 8, parsed.median);
            bindOptional(row, 9, parsed.volume);
            bindOptional(row, 10, parsed.percentile);
            // A row whose insert fails is skipped, like an unusable line, unless the
            // failure ended the transaction.
            const int result = sqlite3_step(row);
            sqlite3_reset(row);
            if (result != SQLITE_DONE)
                requireTransaction("insert");
        });

        if (!archiveAndPrune(*db))
            throw FuzzworkError::importFailed(QStringLiteral("history and prune"));
        requireTransaction("history and prune");

        auto version = db->prepare("INSERT OR REPLACE INTO market_price_versions"
                                   " (id, etag, last_modified, row_date, imported_at) VALUES (1, ?, ?, ?, ?)");
        if (!version)
            throw FuzzworkError::importFailed(QStringLiteral("prepare version row"));
        version->bind(1, dump.etag);
        version->bind(2, dump.lastModified);
        version->bind(3, dump.rowDate);
        version->bind(4, dump.importedAt.toUTC().toString(Qt::ISODate));
        if (version->step() != storage::SqliteStatement::Step::Done)
            throw FuzzworkError::importFailed(QStringLiteral("version row"));
        requireTransaction("version row");
    } catch (...) {
        db->rollback();
        throw;
    }
    // SqliteDatabase::commit rolls back by itself when COMMIT fails.
    if (!db->commit())
        throw FuzzworkError::importFailed(QStringLiteral("commit"));
}

} // namespace staticdata
