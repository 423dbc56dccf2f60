// Pictures of the Plans tab and the fitting import sheet for review, written only on
// request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='PlansShots.*'
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "planning/PlansStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "staticdata/SDEImport.h"
#include "staticdata/SDEService.h"
#include "support/StaticDataGenerator.h"
#include "views/plans/FittingImportSheet.h"
#include "views/plans/PlansView.h"
#include "views/shell/CharacterDetailView.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace plans_shots_test {

namespace {

// Runs the event loop ten times so that work queued by a click, a text change or a tab switch,
// such as layout and repaint, is done before a widget is grabbed. One pass can leave work behind
// when handling one event posts another.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The generated static data (skills 1 to 20 with ranks, attributes and requirement
// chains) as the application's own database.
bool loadGeneratedStaticData(app::AppState &state)
{
    // The source files go under the application's data folder, which the test removes before
    // calling this, so every run writes a fresh copy.
    const QString source = QDir(platform::appDataDir()).filePath(QStringLiteral("sde-source"));
    QDir().mkpath(source);
    if (!testsupport::writeSdeFiles(source, testsupport::GeneratedSize::Tiny))
        return false;
    // The import's own result is not checked; success is judged only by whether the database it
    // wrote then loads.
    staticdata::importSDE(source, state.sde().databasePath());
    return state.sde().loadDatabase();
}

// Builds a plan with one entry for each level from 1 up to the given top, skill by skill in the
// order given. For example, {{3, 5}, {7, 4}} gives nine entries: skill 3 at levels 1 to 5, then
// skill 7 at levels 1 to 4. An empty list, or a top of 0, gives a plan with no entries.
records::SkillPlan plan(qint64 owner, const char *name, std::initializer_list<std::pair<qint64, qint64>> skills)
{
    records::SkillPlan p;
    p.id = QUuid::createUuid();
    p.name = QString::fromUtf8(name);
    p.characterID = owner;
    for (const auto &[skill, top] : skills)
        for (qint64 level = 1; level <= top; ++level)
            p.entries.push_back({QUuid::createUuid(), skill, level});
    return p;
}

} // namespace

TEST(PlansShots, DISABLED_Save)
{
    // Without a folder the test skips, so even a run with disabled tests switched on writes no
    // pictures.
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    // A fixed English locale, cleared settings and an empty data folder keep the pictures the same
    // on every machine and after every earlier run.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    QDir(platform::appDataDir()).removeRecursively();

    app::AppEnvironment environment;
    // A manual clock stays at the time the test started, so nothing shown moves while the pictures
    // are taken.
    environment.clock = std::make_shared<platform::ManualClock>(QDateTime::currentDateTimeUtc());
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.quillmere.planshots");
    app::AppState state(std::move(environment));
    state.isDemoMode.set(true);
    ASSERT_TRUE(loadGeneratedStaticData(state));

    records::EVECharacter pilot;
    pilot.id = 90000001;
    pilot.name = QStringLiteral("Generated Pilot");
    records::EVECharacter alt;
    alt.id = 90000002;
    alt.name = QStringLiteral("Second Pilot");
    state.characters.set({pilot, alt});
    records::EVECharacterAttributes attributes;
    attributes.charisma = 19;
    attributes.intelligence = 24;
    attributes.memory = 21;
    attributes.perception = 20;
    attributes.willpower = 20;
    state.charAttrs.set({{pilot.id, attributes}});
    records::EVESkillsData skills;
    skills.skills.push_back({3, QStringLiteral("Skill 3"), QStringLiteral("Group 1"), 8000, 3, 3});
    state.skillsData.set({{pilot.id, skills}});

    // Four plans of different sizes for the list. By the rule in plan(), they hold 0, 12 (5+4+3),
    // 24 (5+5+5+5+4) and 1 entries.
    state.plansStore().save(plan(pilot.id, "Untitled Plan", {}));
    state.plansStore().save(plan(pilot.id, "Frigate doctrine", {{3, 5}, {7, 4}, {11, 3}}));
    state.plansStore().save(plan(pilot.id, "Capital prep", {{5, 5}, {9, 5}, {13, 5}, {17, 5}, {19, 4}}));
    state.plansStore().save(plan(pilot.id, "Single step", {{2, 1}}));

    views::CharacterDetailView view(state);
    view.resize(900, 560);
    view.setCharacter(pilot);
    view.show();
    settle();
    // The tab is found by its text, not by a fixed index. If no tab reads "Plans", the current tab
    // stays as it was and the picture shows that tab instead.
    for (int i = 0; i < view.tabs()->count(); ++i)
        if (view.tabs()->tabText(i) == QLatin1String("Plans"))
            view.tabs()->setCurrentIndex(i);
    settle();
    view.grab().save(folder + QStringLiteral("/plans-tab.png"));

    views::plans::PlansView *plans = view.plansTab();
    plans->importButton()->click();
    settle();
    // Asserted because every later line goes through this sheet pointer.
    ASSERT_TRUE(plans->fittingSheet());
    QFile fitting(QStringLiteral(QUILLMERE_TEST_DATA "/planning/generated-fitting.txt"));
    ASSERT_TRUE(fitting.open(QIODevice::ReadOnly));
    plans->fittingSheet()->textEditor()->setPlainText(QString::fromUtf8(fitting.readAll()));
    settle();
    plans->fittingSheet()->grab().save(folder + QStringLiteral("/fitting-sheet.png"));
    // Item lines with no bracketed header line, for the picture of the sheet in its missing-header
    // state.
    plans->fittingSheet()->textEditor()->setPlainText(QStringLiteral("Item 102\nItem 105"));
    settle();
    plans->fittingSheet()->grab().save(folder + QStringLiteral("/fitting-sheet-no-header.png"));
}

} // namespace plans_shots_test
