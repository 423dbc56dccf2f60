#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Deterministic stand-ins for the game's static-data export and the daily price
// aggregate, in the shapes the importers read. Tiny is for tests; RealSize matches
// the real files' scale for the benchmark (about 50,000 types with dogma, 8,000
// systems, 70,000 planets, 350,000 moons, 5,000 stations; 1,000,000 price rows).
enum class GeneratedSize { Tiny, RealSize };

struct GeneratedSdeCounts
{
    int groups = 0;
    int types = 0;
    int skills = 0;
    int regions = 0;
    int systems = 0;
    int planets = 0;
    int moons = 0;
    int stations = 0;
    int schematics = 0;
};

[[nodiscard]] GeneratedSdeCounts generatedSdeCounts(GeneratedSize size);

// Writes the JSON-lines files of the export into `dir` (which must exist).
bool writeSdeFiles(const QString &dir, GeneratedSize size);

// Writes the export's ZIP archive: the same files, compressed with libzip.
bool writeSdeArchive(const QString &zipPath, GeneratedSize size);
// The archive's bytes, as a host serves them; empty when it could not be written.
[[nodiscard]] QByteArray sdeArchiveBytes(GeneratedSize size);

// The export's manifest: JSON lines, one of which carries `buildNumber`.
[[nodiscard]] QByteArray sdeManifest(int buildNumber);

// The price aggregate's CSV text (header line first) and its gzip file. Rows cover
// the five imported regions and others that the import skips.
[[nodiscard]] QByteArray priceAggregateCsv(GeneratedSize size);
[[nodiscard]] QByteArray priceAggregateGzip(GeneratedSize size);

} // namespace testsupport
