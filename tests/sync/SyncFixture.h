#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/MemoryKeychain.h"
#include "staticdata/SDEImport.h"
#include "staticdata/SDEService.h"
#include "storage/SnapshotStore.h"
#include "storage/SqliteDatabase.h"
#include "support/FakeSSO.h"
#include "support/FakeServer.h"
#include "support/StaticDataGenerator.h"
#include "sync/ZKillService.h"
#include "support/WaitUntil.h"

namespace synctest {

inline const QString KeychainService = QStringLiteral("test.quillmere.sync");
inline constexpr qint64 CharacterID = 90000001;

// "/latest/characters/<CharacterID><rest>"
inline QString characterPath(const QString &rest)
{
    return QStringLiteral("/latest/characters/") + QString::number(CharacterID) + rest;
}

using testsupport::waitUntil;

// An application state whose API, sign-in, price and killboard hosts are the fake
// services, in a fresh application folder, started by start() with CharacterID
// signed in (unless told otherwise). The clock is fixed; tokens are valid for 20
// minutes unless a test says otherwise. The browser stand-in comes straight back
// with an authorization code when `browserAnswers` is set before start().
class SyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        settings.clear();
        const QString origin = server.baseUrl().toString();
        for (const char *key : {"apiHost", "priceHost", "killboardHost"})
            settings.setValue(QLatin1String(key), origin);
        settings.setValue(platform::hostSettingKey(platform::Host::Login), origin);
        settings.setValue(QStringLiteral("ssoClientID"), QStringLiteral("test-client"));
        settings.sync();
        QDir(platform::appDataDir()).removeRecursively();
        QDir().mkpath(platform::appDataDir());
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 15), QTime(12, 0), Qt::UTC));
        keychain = std::make_unique<platform::MemoryKeychain>();
    }

    void TearDown() override
    {
        // Let background promotions finish against a living state.
        if (state) {
            EXPECT_TRUE(waitUntil([this] { return state->pendingPromotions.get().isEmpty(); }));
        }
        state.reset();
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    }

    [[nodiscard]] esi::EVEToken tokenFor(qint64 id, qint64 secondsValid = 1200) const
    {
        return esi::EVEToken{id,
                             QStringLiteral("Pilot"),
                             QStringLiteral("access-") + QString::number(id),
                             QStringLiteral("refresh-") + QString::number(id),
                             clock->now().addSecs(secondsValid),
                             esi::EVESSOService::characterScopes().split(QLatin1Char(' '))};
    }

    void storeToken(const esi::EVEToken &token)
    {
        keychain->put(KeychainService, QString::number(token.characterID), *esi::encodeToken(token));
    }

    // Starts the application state with a valid token for CharacterID unless one was
    // stored. A second start begins again with an empty keychain.
    app::AppState &start(bool withToken = true)
    {
        state.reset();
        if (!keychain)
            keychain = std::make_unique<platform::MemoryKeychain>();
        if (withToken)
            storeToken(tokenFor(CharacterID));
        app::AppEnvironment environment;
        environment.clock = clock;
        environment.keychain = std::move(keychain);
        environment.keychainService = KeychainService;
        environment.openUrl = [this](const QUrl &authorize) {
            if (!browserAnswers)
                return false;
            const QString expected = QUrlQuery(authorize).queryItemValue(QStringLiteral("state"));
            QTimer::singleShot(0, [this, expected] {
                state->browserSignIn().deliver(QUrl(QStringLiteral("eveauth-quillmere://quillmere?code=abc&state=") + expected));
            });
            return true;
        };
        state = std::make_unique<app::AppState>(std::move(environment));
        state->promotionPause = std::chrono::milliseconds(1);
        state->zkill().setPagePause(std::chrono::milliseconds(1));
        return *state;
    }

    [[nodiscard]] static records::EVECharacter character(qint64 id = CharacterID)
    {
        records::EVECharacter c;
        c.id = id;
        c.name = QStringLiteral("Pilot");
        return c;
    }

    // "/latest/characters/<id>/<rest>"
    [[nodiscard]] static QString route(const QString &rest, qint64 id = CharacterID)
    {
        return QStringLiteral("/latest/characters/%1/%2").arg(id).arg(rest);
    }

    // The small generated static data, imported once per test program and copied in.
    void loadStaticData()
    {
        static QTemporaryDir built;
        static const QString database = [] {
            const QString source = built.filePath(QStringLiteral("source"));
            QDir().mkpath(source);
            const QString path = built.filePath(QStringLiteral("sde.sqlite"));
            if (testsupport::writeSdeFiles(source, testsupport::GeneratedSize::Tiny))
                staticdata::importSDE(source, path);
            return path;
        }();
        const QString target = state->sde().databasePath();
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(database, target));
        ASSERT_TRUE(state->sde().loadDatabase());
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

    // Snapshots are written on a worker: the ones handed over so far are waited for.
    [[nodiscard]] bool snapshotExists(const QString &kind, qint64 id = CharacterID) const
    {
        state->snapshots().flush();
        return QFile::exists(state->snapshots().fileName(kind, id));
    }

    // Sets a failure count so that the next counted failure shows its text.
    void primeErrorText(qint64 id = CharacterID)
    {
        state->characterFailureCounts.mutate([id](auto &counts) { counts.insert(id, 3); });
    }

    testsupport::FakeServer server;
    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::MemoryKeychain> keychain;
    std::unique_ptr<app::AppState> state;
    bool browserAnswers = false;
};

// The same, started at once with CharacterID signed in, for tests that need nothing
// set up before the start.
class StartedSyncTest : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        start();
        me = character();
    }

    records::EVECharacter me;
};

} // namespace synctest
