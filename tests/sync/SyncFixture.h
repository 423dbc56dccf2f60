#pragma once

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "storage/PersistentStore.h"
#include "support/FakeServer.h"
#include "sync/ZKillService.h"

namespace synctest {

inline const QString Service = QStringLiteral("test.quillmere.tokens");
inline constexpr qint64 Me = 90000001;

inline bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// An application state whose API and killboard are the fake services, with one
// signed-in character whose token is valid for a while.
class SyncFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        settings.clear();
        settings.setValue(QStringLiteral("apiHost"), server.baseUrl().toString());
        settings.setValue(QStringLiteral("loginHost"), server.baseUrl().toString());
        settings.setValue(QStringLiteral("killboardHost"), server.baseUrl().toString());
        settings.sync();
        QDir(platform::appDataDir()).removeRecursively();

        auto keychain = std::make_unique<platform::MemoryKeychain>();
        const esi::EVEToken token{Me,
                                  QStringLiteral("Me"),
                                  QStringLiteral("access"),
                                  QStringLiteral("refresh"),
                                  QDateTime::currentDateTimeUtc().addSecs(1200),
                                  esi::EVESSOService::characterScopes().split(QLatin1Char(' '))};
        keychain->put(Service, QString::number(Me), *esi::encodeToken(token));
        app::AppEnvironment environment;
        environment.clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        environment.keychain = std::move(keychain);
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = Service;
        state = std::make_unique<app::AppState>(std::move(environment));
        state->promotionPause = std::chrono::milliseconds(1);
        state->zkill().setPagePause(std::chrono::milliseconds(1));
        me.id = Me;
        me.name = QStringLiteral("Me");
    }

    void TearDown() override
    {
        // Let background promotions finish against a living state.
        EXPECT_TRUE(waitUntil([this] { return state->pendingPromotions.get().isEmpty(); }));
        state.reset();
    }

    testsupport::FakeServer server;
    std::unique_ptr<app::AppState> state;
    records::EVECharacter me;
};

} // namespace synctest
