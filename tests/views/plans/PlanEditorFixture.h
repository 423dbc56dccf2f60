/*
 * Sets up a fresh application state for plan editor tests and hands out editors over it. SetUp
 * wipes stored settings and the app data folder, builds the state from a manual clock, an
 * in-memory keychain and a URL opener that opens nothing, then fills in one character's skills,
 * attributes, implants and a three-step plan saved to the store. controller() builds a loaded
 * editor over that state, and stored() reads the plan back from the store, so tests can check both
 * sides of every edit.
 */
#pragma once

#include <memory>

#include <QDir>
#include <QLocale>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "planning/PlansStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/SkillTablesFixture.h"
#include "views/plans/PlanEditorController.h"

namespace plantest {

using namespace testsupport::skill;
using testsupport::levels;
using testsupport::Steps;
using testsupport::steps;

// A fixed time for the manual clock and the plan's timestamps, so time-based results do not depend
// on when the tests run.
inline const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);
// The one character id, used for the character, each per-character data map and the plan.
inline constexpr qint64 Pilot = 2112000001;

// An application state with one character whose skills, attributes and queue are
// loaded, a plan of theirs in the store, and the skill tables of the fixture.
class PlanEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed English locale, so formatted numbers come out the same on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Clears stored settings and the app data folder, so nothing from an earlier run reaches
        // the new state.
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        app::AppEnvironment environment;
        environment.clock = clock;
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        // Opening a URL always reports failure and opens nothing.
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.planeditor");
        state = std::make_unique<app::AppState>(std::move(environment));
        state->isDemoMode.set(true);
        records::EVECharacter character;
        character.id = Pilot;
        character.name = QStringLiteral("Aria Solenne");
        state->characters.set({character});

        records::EVESkillsData skills;
        // Spaceship Command trained to 3 and Gunnery to 1, which the tests rely on when they
        // expect trained levels to be skipped.
        skills.skills = {{SpaceshipCommand, QStringLiteral("Spaceship Command"), QStringLiteral("Spaceship Command"),
                          8000, 3, 3},
                         {Gunnery, QStringLiteral("Gunnery"), QStringLiteral("Gunnery"), 250, 1, 1}};
        // The sum of the two skills' 8000 and 250 points.
        skills.totalSP = 8250;
        state->skillsData.set({{Pilot, skills}});
        records::EVECharacterAttributes attributes;
        attributes.charisma = 19;
        attributes.intelligence = 20;
        attributes.memory = 20;
        attributes.perception = 20;
        attributes.willpower = 20;
        // Two bonus remaps, which the optimiser snapshot reports as available.
        attributes.bonusRemaps = 2;
        state->charAttrs.set({{Pilot, attributes}});
        state->charImplants.set({{Pilot, {}}});

        plan.id = QUuid::createUuid();
        plan.name = QStringLiteral("Caldari Frigate");
        plan.characterID = Pilot;
        plan.createdAt = Now;
        plan.modifiedAt = Now;
        plan.entries = steps({{CaldariFrigate, 1}, {CaldariFrigate, 2}, {Science, 1}});
        state->plansStore().save(plan);
    }

    // Builds an editor for the given plan id, or for none, with a loader that returns the
    // fixture's skill tables, and loads the plan before handing it over; the caller owns it.
    [[nodiscard]] std::unique_ptr<views::plans::PlanEditorController> controller(std::optional<QUuid> id)
    {
        auto made = std::make_unique<views::plans::PlanEditorController>(
            *state, id, [] { return testsupport::skillTablesFixture(); });
        made->loadPlan();
        return made;
    }

    // Dereferences the store's optional plan, so it may only be called while the plan is in the
    // store.
    [[nodiscard]] records::SkillPlan stored() const { return *state->plansStore().plan(Pilot, plan.id); }

    // Created at member initialisation, before SetUp runs, and shared with the state so tests can
    // move time on.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(Now);
    std::unique_ptr<app::AppState> state;
    records::SkillPlan plan;
};

} // namespace plantest
