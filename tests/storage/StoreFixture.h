/*
 * Fixture that gives each test a PersistentStore on its own temporary folder, shared Settings and
 * a ManualClock fixed at one instant. The store is created on first use and can be closed and
 * reopened on the same file. exec and count run SQL straight on its connection for set-up and
 * checks.
 */
#pragma once

#include <memory>

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/Clock.h"
#include "platform/Settings.h"
#include "storage/PersistentStore.h"

// A store in a fresh folder of its own, on a clock that stands still, with the data
// version already current unless a test says otherwise.
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before any store is opened, so the first open sees the data version as current.
        m_settings.setValue(QString::fromLatin1(storage::PersistentStore::DataVersionKey), 3);
    }

    void TearDown() override
    {
        // Closes the store before removing the key, so the store cannot touch the setting after
        // this test has cleaned it away.
        m_store.reset();
        m_settings.remove(QString::fromLatin1(storage::PersistentStore::DataVersionKey));
    }

    storage::PersistentStore &store()
    {
        // Opened lazily, so a test can change settings or files before the store first sees them.
        if (!m_store)
            reopen();
        return *m_store;
    }

    void reopen()
    {
        // Closes the old connection before the new store opens the same file.
        m_store.reset();
        m_store = std::make_unique<storage::PersistentStore>(m_dir.path(), m_settings, m_clock);
    }

    void close() { m_store.reset(); }

    [[nodiscard]] QString dbPath() const { return QDir(m_dir.path()).filePath(QStringLiteral("persistentdata.sqlite")); }

    sqlite3 *raw() { return store().database()->ptr(); }

    // Runs SQL straight on the store's connection (test set-up and checks only).
    void exec(const char *sql)
    {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(raw(), sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }

    qint64 count(const char *sql)
    {
        auto statement = store().database()->prepare(sql);
        // Gives -1 when the SQL does not prepare or returns no row, so a bad query fails its
        // comparison instead of crashing.
        if (!statement || statement->step() != storage::SqliteStatement::Step::Row)
            return -1;
        return statement->int64(0);
    }

    static QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

    QTemporaryDir m_dir;
    platform::Settings m_settings;
    // The standing time that the store reads as "now", for instance for unreadable stored dates.
    std::shared_ptr<platform::ManualClock> m_clock =
        std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    std::unique_ptr<storage::PersistentStore> m_store;
};
