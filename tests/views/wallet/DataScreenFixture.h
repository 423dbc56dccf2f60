#pragma once

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLocale>
#include <QSettings>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "common/BackgroundWorkers.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "storage/PersistentStore.h"
#include "storage/TypeIconCache.h"
#include "support/WaitUntil.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ScreenWorkers.h"

namespace screentest {

inline const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

// Counts the work queued on the event loop: every re-render of an observer and every
// coalesced rebuild of a screen goes through a queued call. Results of other threads
// that a coroutine awaits come as future call-outs instead, counted apart.
class QueuedWork final : public QObject
{
public:
    QueuedWork() { QCoreApplication::instance()->installEventFilter(this); }
    ~QueuedWork() override { QCoreApplication::instance()->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(QueuedWork)

    int count = 0;
    int results = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        else if (event->type() == QEvent::FutureCallOut)
            ++results;
        return false;
    }
};

// An AppState on a fixed clock with one character and no sign-in: the character's
// loaders ask the game's API nothing, so a screen shows exactly what a test stores.
// What needs no sign-in (market prices, the killboard) is asked of hosts the test
// programs never reach, and fails, in its own time: see finishShowing().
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

    // Lets the work a screen's showing started elsewhere (icons read from disk or asked
    // of the network, derivations, the database's writer, the price load a valuing
    // screen starts, the killboard scan the combat screen starts for the character
    // shown) finish and land, however slow the machine, so that what a test does next
    // meets a screen at rest. Each piece of work that lands may start another, so it
    // ends only after a round in which nothing landed.
    void finishShowing() const
    {
        views::ImageLoader &images = views::ImageLoader::of(*state);
        const auto quiet = [&] {
            return images.isIdle() && state->typeIconCache().inFlight().isEmpty()
                && !state->isLoadingAssetPrices.get() && !state->isLoadingMiningPrices.get()
                && !state->isZKillScanning.flag(pilot.id);
        };
        for (;;) {
            QThreadPool::globalInstance()->waitForDone();
            common::backgroundWorkers().waitForDone();
            views::screenWorkers().waitForDone();
            state->persistentStore().flush();
            testsupport::waitUntil(quiet);
            const QueuedWork landed;
            settle();
            if (landed.count == 0 && landed.results == 0 && quiet())
                return;
        }
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<app::AppState> state;
    records::EVECharacter pilot;
};

} // namespace screentest
