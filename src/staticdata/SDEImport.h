#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <QString>

namespace common {
class CancelToken;
}

namespace storage {
class SqliteDatabase;
}

namespace staticdata {

// Files are read in chunks of this size; a line may span any number of them.
inline constexpr std::size_t JsonLineChunkBytes = 65536;

// Calls `action` with the bytes of each non-empty line of the file, in order, cut at
// line feeds (a carriage return before one stays). A last line without a line
// feed counts. The bytes are followed by at least `sdejson::LinePadding` readable
// bytes. Throws SDEError::importFailed("Cannot open <file name>") when the file
// cannot be opened; an exception from `action` closes the file and goes on. With
// `cancel`, throws common::Cancelled before each chunk once it is cancelled.
void forEachJSONLine(const QString &path, const std::function<void(std::string_view)> &action,
                     const common::CancelToken *cancel = nullptr);

// Builds the static-data database at `databasePath` from the JSON-lines files in
// `extractDir`. No file may exist at `databasePath`. Synchronous and free of
// shared state, so it can run on any thread. Throws SDEError (openFailed, or
// importFailed for a required file that cannot be opened or a failed COMMIT). A
// quit must not wait for the whole import: once `cancel` is cancelled (read from
// whichever thread runs the import), it stops within a chunk of its files with
// common::Cancelled, leaving an unfinished file.
void importSDE(const QString &extractDir, const QString &databasePath, const common::CancelToken *cancel = nullptr);

// The import the service runs: builds the database next to `databasePath` under a
// temporary name, checks it as the service's readiness check would, and only then
// renames it over `databasePath`. On any failure, a cancel among them, the temporary
// file is removed and the old database stays as it was; once renamed, the new one
// stays even when `cancel` is cancelled. Throws SDEError or common::Cancelled.
void importSDEReplacing(const QString &extractDir, const QString &databasePath, const common::CancelToken *cancel = nullptr);

// The steps of importSDE, each with its source file (or the folder, for the map
// steps) and the open connection. The first four throw as importSDE does; the map
// steps skip what they cannot read and throw only for a failed COMMIT. Each stops as
// importSDE does once `cancel` is cancelled.
void importGroups(const QString &file, storage::SqliteDatabase &db, const common::CancelToken *cancel = nullptr);
void importTypes(const QString &file, storage::SqliteDatabase &db, const common::CancelToken *cancel = nullptr);
void importTypeDogma(const QString &file, storage::SqliteDatabase &db, const common::CancelToken *cancel = nullptr);
void importTypeMaterials(const QString &file, storage::SqliteDatabase &db, const common::CancelToken *cancel = nullptr);
void importMap(const QString &extractDir, storage::SqliteDatabase &db, const common::CancelToken *cancel = nullptr);
void importStationsAndPlanets(const QString &extractDir, storage::SqliteDatabase &db,
                              const common::CancelToken *cancel = nullptr);
void importPlanetSchematics(const QString &extractDir, storage::SqliteDatabase &db,
                            const common::CancelToken *cancel = nullptr);

// Roman numeral of 1 to 3999; the decimal text of any other number.
[[nodiscard]] std::string romanNumeral(qint64 value);

// The user version the import writes last; a file with a lower one is unfinished.
inline constexpr int SDESchemaVersion = 11;

} // namespace staticdata
