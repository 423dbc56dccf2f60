#pragma once

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"

namespace screentest {

inline const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// An AppState on a fixed clock with one character and no sign-in: loaders return at
// once without touching the network, so a screen shows exactly what a test stores.
class DataScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        configure();
        clock = std::make_shared<platform::ManualClock>(Now);
        app::AppEnvironment environment;
        environment.clock = clock;
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.datascreens");
        state = std::make_unique<app::AppState>(std::move(environment));
        pilot.id = 2112000001;
        pilot.name = QStringLiteral("Aria Solenne");
        state->characters.set({pilot});
    }
    void TearDown() override
    {
        state.reset();
        QLocale::setDefault(QLocale::system());
    }

    // Settings the state reads once, when it is made (its service hosts, say), written
    // after the settings of the last test were cleared.
    virtual void configure() {}

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<app::AppState> state;
    records::EVECharacter pilot;
};

} // namespace screentest
