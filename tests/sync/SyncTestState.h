#pragma once

// An application state whose hosts point at the fake services, with one signed-in
// character and, on request, static data written row by row. Shared by the loader
// tests of this folder.

#include <memory>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "staticdata/SDEImport.h"
#include "staticdata/SDEService.h"
#include "storage/SqliteDatabase.h"
#include "support/FakeServer.h"

namespace synctest {

inline constexpr qint64 CharacterID = 2112000001;
inline const QString KeychainService = QStringLiteral("test.quillmere.tokens");

inline QString characterPath(const QString &rest)
{
    return QStringLiteral("/latest/characters/") + QString::number(CharacterID) + rest;
}

class SyncTestState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        settings.clear();
        const QString origin = server.baseUrl().toString();
        for (const char *key : {"apiHost", "loginHost", "priceHost", "killboardHost"})
            settings.setValue(QLatin1String(key), origin);
        settings.sync();
        QDir(platform::appDataDir()).removeRecursively();
        QDir().mkpath(platform::appDataDir());
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
    }

    void TearDown() override
    {
        state.reset();
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    }

    // Starts the application with the character signed in (unless told otherwise).
    app::AppState &start(bool signedIn = true)
    {
        auto keychain = std::make_unique<platform::MemoryKeychain>();
        if (signedIn) {
            const esi::EVEToken token{CharacterID,
                                      QStringLiteral("Pilot"),
                                      QStringLiteral("access"),
                                      QStringLiteral("refresh"),
                                      clock->now().addDays(1),
                                      esi::EVESSOService::characterScopes().split(QLatin1Char(' '))};
            keychain->put(KeychainService, QString::number(CharacterID), *esi::encodeToken(token));
        }
        app::AppEnvironment environment;
        environment.clock = clock;
        environment.keychain = std::move(keychain);
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = KeychainService;
        state = std::make_unique<app::AppState>(std::move(environment));
        return *state;
    }

    [[nodiscard]] static records::EVECharacter character()
    {
        records::EVECharacter c;
        c.id = CharacterID;
        c.name = QStringLiteral("Pilot");
        return c;
    }

    // Writes sde.sqlite with the importer's schema plus `rows` and loads it. One skill
    // row is always added: a load without skills counts as no static data.
    void loadStaticData(std::string_view rows)
    {
        const QString source = QDir(platform::appDataDir()).filePath(QStringLiteral("sde-source"));
        QDir().mkpath(source);
        for (const char *file : {"groups.jsonl", "types.jsonl", "typeDogma.jsonl"}) {
            QFile empty(QDir(source).filePath(QLatin1String(file)));
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        const QString path = state->sde().databasePath();
        staticdata::importSDE(source, path);
        {
            const auto db = storage::SqliteDatabase::open(path);
            ASSERT_TRUE(db);
            ASSERT_TRUE(db->exec("INSERT INTO invSkillAttrs VALUES (3300, 164, 165, 1);")) << db->errorMessage().toStdString();
            ASSERT_TRUE(db->exec(rows)) << db->errorMessage().toStdString();
        }
        ASSERT_TRUE(state->sde().loadDatabase());
    }

    // Loaders never throw, so waiting on them cannot hang on an exception.
    static void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    testsupport::FakeServer server;
    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<app::AppState> state;
};

} // namespace synctest
