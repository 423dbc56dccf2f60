/*
 * Thin owning wrappers over the SQLite C API. SqliteDatabase owns a connection and compiles
 * statements; each SqliteStatement owns one compiled statement, takes bound parameters, steps
 * through rows and reads columns. Every call reports failure through its return value. The usual
 * order is prepare, bind, step until Done, then reset to bind again.
 */
#include "storage/SqliteDatabase.h"

#include <sqlite3.h>

namespace storage {

SqliteStatement::~SqliteStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far is finalised before the other's is taken, so it does not leak.
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_lastResult = other.m_lastResult;
    }
    return *this;
}

bool SqliteStatement::bind(int index, qint64 value)
{
    return sqlite3_bind_int64(m_statement, index, value) == SQLITE_OK;
}

bool SqliteStatement::bind(int index, double value)
{
    return sqlite3_bind_double(m_statement, index, value) == SQLITE_OK;
}

bool SqliteStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since the UTF-8 buffer is destroyed when this
    // method returns.
    return sqlite3_bind_text(m_statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT)
        == SQLITE_OK;
}

bool SqliteStatement::bindBlob(int index, const QByteArray &value)
{
    return sqlite3_bind_blob(m_statement, index, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT)
        == SQLITE_OK;
}

bool SqliteStatement::bindNull(int index)
{
    return sqlite3_bind_null(m_statement, index) == SQLITE_OK;
}

SqliteStatement::Step SqliteStatement::step()
{
    // The raw code is kept so that after Step::Error a caller can tell, for example, SQLITE_BUSY
    // from SQLITE_CONSTRAINT.
    m_lastResult = sqlite3_step(m_statement);
    if (m_lastResult == SQLITE_ROW)
        return Step::Row;
    if (m_lastResult == SQLITE_DONE)
        return Step::Done;
    return Step::Error;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    // Because the bindings are cleared too, a parameter that is not bound again goes in as NULL,
    // not as its previous value.
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!chars)
        return QString();
    // The byte count is asked for after the text pointer, so it measures the UTF-8 form just
    // returned.
    return QString::fromUtf8(chars, sqlite3_column_bytes(m_statement, column));
}

QByteArray SqliteStatement::blob(int column) const
{
    const void *data = sqlite3_column_blob(m_statement, column);
    // A zero-length blob also comes back as a null pointer, which gives an empty array.
    if (!data)
        return QByteArray();
    return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_statement, column));
}

std::optional<qint64> SqliteStatement::optionalInt64(int column) const
{
    // The type is checked first because int64() on a NULL column reads 0, which could not be told
    // apart from a stored 0.
    return isNull(column) ? std::nullopt : std::optional<qint64>(int64(column));
}

std::optional<double> SqliteStatement::optionalReal(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<double>(real(column));
}

std::optional<QString> SqliteStatement::optionalText(int column) const
{
    return isNull(column) ? std::nullopt : std::optional<QString>(text(column));
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString &path, Mode mode)
{
    sqlite3 *db = nullptr;
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const QByteArray file = path.toUtf8();
    // NOMUTEX turns off SQLite's per-connection locking, so one connection must not be used by two
    // threads at once. ReadOnly also never creates the file.
    if (sqlite3_open_v2(file.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db); // a failed open may still hand back a handle that must be freed
        return nullptr;
    }
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db));
}

SqliteDatabase::~SqliteDatabase()
{
    // close_v2 defers the actual close while statements of this connection are still unfinalised.
    sqlite3_close_v2(m_db);
}

bool SqliteDatabase::exec(std::string_view sql)
{
    const std::string text(sql);
    // The SQL is copied into a std::string because sqlite3_exec needs a terminated string and a
    // string_view need not be one.
    return sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<SqliteStatement> SqliteDatabase::prepare(std::string_view sql)
{
    sqlite3_stmt *statement = nullptr;
    // A null statement with SQLITE_OK means the SQL held no statement (empty, or only a comment);
    // that counts as a failure here.
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK
        || !statement) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    return SqliteStatement(statement);
}

bool SqliteDatabase::begin()
{
    return exec("BEGIN");
}

bool SqliteDatabase::commit()
{
    if (exec("COMMIT"))
        return true;
    rollback();
    return false;
}

void SqliteDatabase::rollback()
{
    // Harmless when SQLite already rolled back on its own (no transaction is open).
    if (!sqlite3_get_autocommit(m_db))
        exec("ROLLBACK");
}

void SqliteDatabase::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

QString SqliteDatabase::errorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

int SqliteDatabase::errorCode() const
{
    return sqlite3_errcode(m_db);
}

} // namespace storage
