#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

// One prepared statement, finalised when it goes away. Values enter only through
// the bind calls (1-based, as SQLite counts), never through the SQL text.
class SqliteStatement final
{
public:
    enum class Step { Row, Done, Error };

    explicit SqliteStatement(sqlite3_stmt *statement) : m_statement(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool bind(int index, qint64 value);
    bool bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    bool bind(int index, double value);
    bool bind(int index, bool value) { return bind(index, static_cast<qint64>(value ? 1 : 0)); }
    bool bind(int index, const QString &value);
    bool bind(int index, const char *value) { return bind(index, QString::fromUtf8(value)); }
    bool bindBlob(int index, const QByteArray &value);
    bool bindNull(int index);
    template<typename T>
    bool bind(int index, const std::optional<T> &value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }

    // Row, Done or Error; the result code of the last step stays readable.
    Step step();
    [[nodiscard]] int lastResult() const { return m_lastResult; }
    // Steps through every row, handing each to `read`. False when a step fails, so a
    // caller can tell a failed read (some rows may have been handed over) from no rows.
    template<typename Read>
    bool forEachRow(Read &&read)
    {
        Step last = step();
        for (; last == Step::Row; last = step())
            read(*this);
        return last == Step::Done;
    }
    // Ready for the next set of bindings (bindings are cleared too).
    void reset();

    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] qint64 int64(int column) const;
    [[nodiscard]] double real(int column) const;
    // A NULL text column reads as the empty string.
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] QByteArray blob(int column) const;
    [[nodiscard]] std::optional<qint64> optionalInt64(int column) const;
    [[nodiscard]] std::optional<double> optionalReal(int column) const;
    [[nodiscard]] std::optional<QString> optionalText(int column) const;

    [[nodiscard]] sqlite3_stmt *ptr() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_lastResult = 0;
};

// One SQLite connection, closed when it goes away. All three of Quillmere's
// databases go through this class; it never throws.
class SqliteDatabase final
{
public:
    enum class Mode { ReadWriteCreate, ReadOnly };

    // Empty when the file cannot be opened.
    [[nodiscard]] static std::unique_ptr<SqliteDatabase> open(const QString &path, Mode mode = Mode::ReadWriteCreate);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Runs one or more statements without results; false on the first failure.
    bool exec(std::string_view sql);
    // Empty when the SQL does not compile (missing table, syntax error).
    [[nodiscard]] std::optional<SqliteStatement> prepare(std::string_view sql);

    // Transactions report failure honestly: commit() rolls back when COMMIT fails,
    // so the connection never stays inside a half-finished transaction.
    bool begin();
    bool commit();
    void rollback();

    void setBusyTimeout(int milliseconds);
    [[nodiscard]] qint64 lastInsertRowId() const;
    [[nodiscard]] int changes() const;
    [[nodiscard]] QString errorMessage() const;
    [[nodiscard]] int errorCode() const;
    [[nodiscard]] sqlite3 *ptr() const { return m_db; }

private:
    explicit SqliteDatabase(sqlite3 *db) : m_db(db) {}
    sqlite3 *m_db;
};

} // namespace storage
