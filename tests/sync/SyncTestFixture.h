/*
 * A googletest fixture that points the API and sign-in hosts at a fake server, wipes the
 * application data folder and prepares a fixed clock and an in-memory keychain in SetUp. start()
 * then builds an AppState around that clock and keychain. The keychain is moved into the state's
 * environment there, so tokens must be stored before start(). Helpers build tokens, character
 * records and API routes, copy in static data generated once per test program, and block on loader
 * tasks.
 */
#pragma once

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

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
#include "support/FakeSSO.h"
#include "support/FakeServer.h"
#include "support/StaticDataGenerator.h"

namespace synctest {

// The same service name goes to storeToken and to the environment, so the state finds the tokens
// the test stored.
inline const QString KeychainService = QStringLiteral("test.quillmere.sync");
constexpr qint64 CharacterID = 90000001;

// One signed-in character whose API and sign-in hosts are the fake services, in a
// fresh application folder. The clock is fixed; tokens are valid for 20 minutes
// unless a test says otherwise.
class SyncTest : public ::testing::Test
{
protected:
    // Settings are cleared first so no host or client value left by an earlier test leaks in; both
    // hosts get the fake server's origin.
    void SetUp() override
    {
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        settings.clear();
        settings.setValue(QStringLiteral("apiHost"), server.baseUrl().toString());
        settings.setValue(platform::hostSettingKey(platform::Host::Login), server.baseUrl().toString());
        settings.setValue(QStringLiteral("ssoClientID"), QStringLiteral("test-client"));
        settings.sync();
        // The folder is only removed, not recreated here; code that needs it creates its own
        // paths, as loadStaticData does with mkpath.
        QDir(platform::appDataDir()).removeRecursively();
        // A manual clock keeps token expiry and dated rows the same on every run.
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 15), QTime(12, 0), Qt::UTC));
        keychain = std::make_unique<platform::MemoryKeychain>();
    }

    void TearDown() override
    {
        // The state is destroyed before the settings are cleared, so it never runs against
        // settings that have been wiped.
        state.reset();
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    }

    // The expiry is counted from the fixed clock: the default 1200 seconds puts it at 12:20 on the
    // test date.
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
        // Stored under the decimal character ID, so each character has its own keychain entry.
        keychain->put(KeychainService, QString::number(token.characterID), *esi::encodeToken(token));
    }

    // Starts the application state with a valid token for CharacterID unless one was stored.
    app::AppState &start(bool withToken = true)
    {
        // Pass false to start with no signed-in character.
        if (withToken)
            storeToken(tokenFor(CharacterID));
        app::AppEnvironment environment;
        environment.clock = clock;
        // After this move the fixture's keychain pointer is empty.
        environment.keychain = std::move(keychain);
        // No browser is ever opened, so a browser sign-in cannot complete in these tests.
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = KeychainService;
        state = std::make_unique<app::AppState>(std::move(environment));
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
        // Built by the first call only; later tests reuse the same file, which lives as long as
        // the static temporary folder.
        static const QString database = [] {
            const QString source = built.filePath(QStringLiteral("source"));
            QDir().mkpath(source);
            const QString path = built.filePath(QStringLiteral("sde.sqlite"));
            // If generating the source files fails, nothing is imported and the copy below fails
            // its assertion.
            if (testsupport::writeSdeFiles(source, testsupport::GeneratedSize::Tiny))
                staticdata::importSDE(source, path);
            return path;
        }();
        const QString target = state->sde().databasePath();
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The old file is removed first because QFile::copy does not overwrite an existing target.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(database, target));
        ASSERT_TRUE(state->sde().loadDatabase());
    }

    static void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    [[nodiscard]] bool snapshotExists(const QString &kind, qint64 id = CharacterID) const
    {
        // Only checks that the file is there; snapshot writes still pending are not waited for.
        return QFile::exists(state->snapshots().fileName(kind, id));
    }

    // Sets a failure count so that the next counted failure shows its text.
    void primeErrorText()
    {
        // Three earlier failures are recorded, so the next counted failure passes the threshold at
        // which its text is shown.
        state->characterFailureCounts.mutate([](auto &counts) { counts.insert(CharacterID, 3); });
    }

    testsupport::FakeServer server;
    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::MemoryKeychain> keychain;
    std::unique_ptr<app::AppState> state;
};

} // namespace synctest
