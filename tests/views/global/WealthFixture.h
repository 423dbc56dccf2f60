/*
 * Builds small record values for the wealth view tests and an application state that starts each
 * test from an empty settings store and an empty app data folder. SetUp sets a US English locale,
 * wipes both stores, then builds the state on a manual clock, an in-memory keychain and a URL
 * opener that refuses every link. TearDown destroys the state before it clears the settings again.
 * includeCorporations stores the given corporations, turns on their inclusion in the global
 * figures and selects every one of their IDs.
 */
#pragma once

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/WaitUntil.h"

namespace wealthtest {

inline records::EVECharacter owner(qint64 id, const char *name)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

inline records::EVEAsset asset(qint64 typeID, qint64 quantity)
{
    records::EVEAsset a;
    // The id packs the type and the quantity, so asset(34, 5) gets id 34005; ids stay distinct
    // only while quantities are below 1000.
    a.id = typeID * 1000 + quantity;
    a.typeID = typeID;
    a.quantity = quantity;
    return a;
}

inline records::EVECorporation corporation(qint64 id, const char *name)
{
    records::EVECorporation c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

using testsupport::waitUntil;

inline void settle()
{
    // Five passes let queued work that posts further events a few steps deep run before the test
    // checks anything.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// An application state on a fresh folder and settings, with a fixed clock and no
// services behind it.
class WealthFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Clearing happens before the state is built, so it reads nothing left by an earlier test.
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        QDir().mkpath(platform::appDataDir());
        app::AppEnvironment environment;
        environment.clock = clock;
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.globalwealth");
        state = std::make_unique<app::AppState>(std::move(environment));
    }

    void TearDown() override
    {
        // The state goes first, so any settings it writes while being destroyed are wiped by the
        // next line.
        state.reset();
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    }

    void includeCorporations(const std::vector<records::EVECorporation> &list)
    {
        state->corporations.set(list);
        app::IDSet ids;
        for (const auto &c : list)
            ids.insert(c.id);
        state->setIncludeCorpsInGlobalStats(true);
        state->setIncludedGlobalCorpIDs(ids);
    }

    // Built with the fixture rather than in SetUp, so SetUp can hand this same clock to the state
    // and a test can move it later.
    std::shared_ptr<platform::ManualClock> clock =
        std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 12, 11), QTime(12, 0), Qt::UTC));
    std::unique_ptr<app::AppState> state;
};

} // namespace wealthtest
