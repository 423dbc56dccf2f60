#pragma once

#include <string_view>

#include <QString>

#include <sqlite3.h>

#include "staticdata/SDEError.h"
#include "storage/SqliteDatabase.h"

// Statement helpers shared by the import steps; not part of the public interface.
namespace staticdata::importsupport {

// Texts are bound as transient copies straight from the parser's bytes, with an
// explicit length so an embedded NUL cannot cut them short. An empty view may have
// no data pointer, which SQLite would store as NULL instead of the empty text.
inline void bindText(storage::SqliteStatement &statement, int index, std::string_view text)
{
    sqlite3_bind_text(statement.ptr(), index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

inline void bindInt(storage::SqliteStatement &statement, int index, qint64 value)
{
    sqlite3_bind_int64(statement.ptr(), index, value);
}

inline void bindReal(storage::SqliteStatement &statement, int index, double value)
{
    sqlite3_bind_double(statement.ptr(), index, value);
}

inline void bindNull(storage::SqliteStatement &statement, int index)
{
    sqlite3_bind_null(statement.ptr(), index);
}

// Steps once; the outcome of a row insert is deliberately not examined (a duplicate
// key under INSERT OR IGNORE is simply dropped). Bindings are all rebound per row,
// so only the reset is needed.
inline void insertRow(storage::SqliteStatement &statement)
{
    sqlite3_step(statement.ptr());
    sqlite3_reset(statement.ptr());
}

// A COMMIT that fails would otherwise leave a step's rows silently missing.
inline void commitOrThrow(storage::SqliteDatabase &db, const QString &what)
{
    if (!db.commit())
        throw SDEError::importFailed(QStringLiteral("Cannot save ") + what);
}

} // namespace staticdata::importsupport
