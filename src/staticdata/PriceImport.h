#pragma once

#include <optional>
#include <string_view>

#include <QDateTime>
#include <QSet>
#include <QString>

namespace staticdata {

// One usable line of the price aggregate's CSV.
struct PriceRow
{
    qint64 regionID = 0;
    qint64 typeID = 0;
    bool isBuy = false;
    std::optional<double> weightedAvg; // field 1
    std::optional<double> maxVal;      // field 2
    std::optional<double> minVal;      // field 3
    std::optional<double> median;      // field 5
    std::optional<double> volume;      // field 6
    std::optional<double> percentile;  // field 8
    friend bool operator==(const PriceRow &, const PriceRow &) = default;
};

// The row of one CSV line, or empty when the line is skipped: empty, starting with
// "w" (the header), not UTF-8, fewer than 9 fields, a key that is not exactly
// "region|type|side", a region outside `regions`. A number that does not parse
// reads as NULL; the side is buy only for exactly "true".
[[nodiscard]] std::optional<PriceRow> parsePriceLine(std::string_view line, const QSet<qint64> &regions);

// The downloaded file is read whole; anything larger is not the aggregate.
inline constexpr qint64 MaxPriceDumpBytes = qint64(512) << 20;

struct PriceDump
{
    QString gzipPath;
    QString databasePath;
    QString rowDate; // "yyyy-MM-dd", the date every row is stored under
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    QDateTime importedAt = QDateTime::currentDateTimeUtc();
};

// Imports the gzip-compressed CSV into the price database on a connection of its
// own (any thread). The replacement of the day's rows, every new row, the history
// and prune step and the version row are one transaction: a failure at any point,
// including the COMMIT, rolls all of it back and the previous prices stay.
// Throws FuzzworkError.
void importDump(const PriceDump &dump, const QSet<qint64> &regions);

} // namespace staticdata
