#pragma once

#include <memory>

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"

namespace testsupport {

// An application state in demo mode (loads return at once) on a clock the test moves,
// with one character, for the character's list screens.
class ListScreenFixture : public ::testing::Test
{
protected:
    static inline const QDateTime Now{QDate(2026, 5, 14), QTime(12, 0), Qt::UTC};

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        app::AppEnvironment environment;
        clock = std::make_shared<platform::ManualClock>(Now);
        environment.clock = clock;
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.lists");
        state = std::make_unique<app::AppState>(std::move(environment));
        state->isDemoMode.set(true);
        pilot.id = 2112000001;
        pilot.name = QStringLiteral("Aria Solenne");
        state->characters.set({pilot});
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // The texts of the visible labels under `root`.
    static QStringList shownTexts(const QWidget &root)
    {
        QStringList texts;
        for (const auto *label : root.findChildren<QLabel *>()) {
            if (label->isVisibleTo(&root))
                texts << label->text();
        }
        return texts;
    }

    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<app::AppState> state;
    records::EVECharacter pilot;
};

} // namespace testsupport
