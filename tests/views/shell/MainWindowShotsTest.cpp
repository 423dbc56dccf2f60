// Pictures of the main window for review, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='MainWindowShots.*'
#include <QDir>
#include <QElapsedTimer>
#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QPalette>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/MemoryKeychain.h"
#include "platform/Settings.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "support/FakeUniverse.h"
#include "support/WaitUntil.h"
#include "views/corporation/CorpDetailView.h"
#include "views/global/GlobalStatsView.h"
#include "views/shell/CharacterDetailView.h"
#include "support/StaticDataGenerator.h"
#include "staticdata/SDEService.h"
#include "views/shell/ContentView.h"
#include "views/kit/Icons.h"
#include "views/shell/SidebarListView.h"
#include "views/shell/SidebarModel.h"
#include "support/InertStartupServices.h"
#include "views/shell/StartupSequence.h"
#include "views/skills/SkillsView.h"
#include "views/ShotSupport.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace main_window_shots_test {

using namespace app;

namespace {

using shots::pump;

// Builds a character whose corporation ID is derived rather than looked up: 98000000 plus the
// character ID, so 90000001 gets 188000001. The alliance name is filled only when an alliance ID
// is given.
records::EVECharacter pilot(qint64 id, const char *name, const char *corp, std::optional<qint64> alliance)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    // For example, 90000003 gets corporation 188000003. That is not the 98000001 corporation whose
    // logo the fake server answers for.
    c.corporationID = 98000000 + id;
    c.corporationName = QString::fromUtf8(corp);
    c.allianceID = alliance;
    if (alliance)
        c.allianceName = QStringLiteral("Test Alliance Please Ignore");
    return c;
}

} // namespace

// Grabs the shell at each stage: with no characters, then with three characters in different
// states, with one selected, at a narrow size, in a dark palette, and finally any static-data
// dialogs that appear. It skips rather than fails when the folder variable is empty.
TEST(MainWindowShots, DISABLED_Save)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    // The stored settings and the app data folder are wiped before AppState is built, so files and
    // settings from earlier runs do not reach the pictures.
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    QDir(platform::appDataDir()).removeRecursively();
    views::icons::installTheme();

    testsupport::FakeServer server;
    // Image requests go to the fake server. Each portrait is a PNG of one colour chosen by index,
    // so 90000001 takes colours[0] and 90000003 takes colours[2].
    testsupport::useImageHost(server.baseUrl());
    const QColor colours[] = {QColor(200, 90, 60), QColor(60, 120, 200), QColor(90, 170, 90)};
    for (int i = 0; i < 3; ++i)
        server.get(QStringLiteral("/characters/%1/portrait").arg(90000001 + i), testsupport::pngResponse(colours[i]));
    server.get(QStringLiteral("/alliances/99000001/logo"), testsupport::pngResponse(QColor(230, 200, 60)));
    server.get(QStringLiteral("/corporations/98000001/logo"), testsupport::pngResponse(QColor(120, 80, 160)));

    server.get(QString::fromLatin1(staticdata::SDEService::ManifestPath),
               testsupport::FakeResponse::json("{\"_key\":\"sde\"}\n" + testsupport::sdeManifest(100)));
    // The archive request is answered with a 503 error behind a fresh AnswerHold. That refusal is
    // what the last wait of the test expects to surface as the static-data error alert.
    server.get(QString::fromLatin1(staticdata::SDEService::ArchivePath),
               testsupport::FakeResponse::error(503).heldBy(testsupport::AnswerHold()));
    // This is written before AppState is constructed, so the static-data host the app is given is
    // the fake server.
    platform::Settings().setValue(platform::hostSettingKey(platform::Host::StaticData), server.baseUrl().toString());

    AppEnvironment environment;
    environment.clock = std::make_shared<platform::SystemClock>();
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    // openUrl reports failure and opens nothing, so no sign-in page can leave the test process.
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.quillmere.tokens");
    AppState state(std::move(environment));
    views::ContentView view(state, nullptr, std::make_unique<testsupport::InertStartupServices>());
    view.resize(1100, 700);

    view.show();
    // The wait lets the newly shown window lay itself out and paint before grab() copies it.
    pump(300);
    view.grab().save(folder + QStringLiteral("/shell-no-characters.png"));

    // The three pilots are chosen for their rows. Two share alliance 99000001, whose logo is
    // served. Bren has a name too long for the sidebar and no alliance, so no alliance name is
    // filled.
    state.characters.set({pilot(90000001, "Aria Vale", "Quillmere Logistics", 99000001),
                          pilot(90000002, "Bren Okafor with a very long name indeed", "Deep Core Mining Inc.", std::nullopt),
                          pilot(90000003, "Cass Imura", "Quillmere Logistics", 99000001)});
    records::EVECorporation corp;
    corp.id = 98000001;
    corp.name = QStringLiteral("Quillmere Logistics");
    corp.ticker = QStringLiteral("QLOG");
    corp.directorCharacterID = 90000001;
    state.corporations.set({corp});
    // Bren gets an error and Cass a skills-loading flag, so the three rows show three different
    // states in one grab.
    state.characterErrors.set({{90000002, QStringLiteral("Re-authentication required")}});
    state.isLoadingSkills.set({{90000003, true}});
    // The longer wait covers the portrait and logo requests to the fake server before the picture
    // is taken.
    pump(1500);
    view.grab().save(folder + QStringLiteral("/shell-main-empty-state.png"));

    // front() is Aria Vale, the first of the three set above.
    view.setSelection(views::SidebarSelection::character(state.characters.get().front()));
    pump(500);
    view.grab().save(folder + QStringLiteral("/shell-main-character.png"));

    view.resize(700, 460);
    pump(300);
    view.grab().save(folder + QStringLiteral("/shell-main-narrow.png"));

    // Only these eight roles are set; every other role keeps the value of a default-constructed
    // QPalette.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 43));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    dark.setColor(QPalette::Highlight, QColor(10, 132, 255));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    // The light palette is saved so it can be restored. installTheme is called after each palette
    // change, so the icons are set up under the palette then in force.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(dark);
    views::icons::installTheme();
    // The narrow grab left the window at 700 x 460; this puts it back to the size of the earlier
    // pictures.
    view.resize(1100, 700);
    pump(500);
    view.grab().save(folder + QStringLiteral("/shell-main-dark.png"));
    QApplication::setPalette(light);
    views::icons::installTheme();
    view.resize(1100, 700);

    // The static-data question, the download sheet and, as the archive is refused,
    // the static-data error.
    QCoro::connect(state.sde().prepare(), &view, [] {});
    pump(800);
    // Each dialog is looked up by object name and grabbed only if it is there, so a dialog that
    // never appears costs its picture rather than failing the test. Clicking "download" moves on
    // to the sheet.
    if (auto *prompt = view.findChild<QMessageBox *>(QStringLiteral("downloadPrompt"))) {
        prompt->grab().save(folder + QStringLiteral("/shell-download-prompt-dialog.png"));
        prompt->findChild<QPushButton *>(QStringLiteral("download"))->click();
    }
    pump(800);
    if (auto *sheet = view.findChild<QDialog *>(QStringLiteral("downloadSheet")))
        sheet->grab().save(folder + QStringLiteral("/shell-download-sheet.png"));
    // This wait gives the refused archive time to turn into the static-data error alert.
    pump(3000);
    if (auto *alert = view.findChild<QMessageBox *>(QStringLiteral("sdeErrorAlert")))
        alert->grab().save(folder + QStringLiteral("/shell-sde-error.png"));
    // The test asserts nothing else, so it is marked as passed outright.
    SUCCEED();
}


// The tab strips at 1000 points and at the window's minimum width, the selected Global
// Stats row and the skills list at 1400 points:
//   --gtest_filter='MainWindowShots.*StripsSidebarAndSkills'
namespace {

// Only the ID and name are set. Every call returns an equal character, so the selection, the
// skills map key and the SkillsView all refer to the same pilot.
records::EVECharacter stripPilot()
{
    records::EVECharacter c;
    c.id = 90000001;
    c.name = QStringLiteral("Aria Vale");
    return c;
}

} // namespace

TEST(MainWindowShots, DISABLED_TabStripsSidebarAndSkills)
{
    // This test asserts on the folder variable instead of skipping when it is missing.
    ASSERT_FALSE(qEnvironmentVariable("QUILLMERE_SHOTS_DIR").isEmpty());
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    QDir(platform::appDataDir()).removeRecursively();
    views::icons::installTheme();

    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::SystemClock>();
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.quillmere.shots");
    app::AppState state(std::move(environment));
    state.isDemoMode.set(true); // loads return at once
    state.characters.set({stripPilot()});

    views::ContentView view(state, nullptr, std::make_unique<testsupport::InertStartupServices>());
    view.show();
    view.setSelection(views::SidebarSelection::character(stripPilot()));
    // view.minimumWidth() is read when the list is built, after show(), so the second grab is at
    // the width the shown window enforces.
    for (const int width : {1000, view.minimumWidth()}) {
        view.resize(width, 700);
        // A width of 1000 gives the file name "strip-character-1000.png".
        shots::save(view, QStringLiteral("strip-character-%1.png").arg(width).toLatin1().constData());
    }
    view.setSelection(views::SidebarSelection::globalStats());
    for (const int width : {1000, view.minimumWidth()}) {
        view.resize(width, 700);
        shots::save(view, QStringLiteral("strip-global-%1.png").arg(width).toLatin1().constData());
    }

    records::EVESkillsData skills;
    skills.totalSP = 48'000'000;
    // There are 40 skills with IDs 3300 to 3339. The last two numbers cycle through 1..5 and 1..4;
    // for example, i = 7 gives 3 and 4.
    for (int i = 0; i < 40; ++i)
        skills.skills.push_back({3300 + i, QStringLiteral("Large Hybrid Turret Specialization %1").arg(i),
                                 QStringLiteral("Gunnery"), 256000, 1 + i % 5, 1 + i % 4});
    state.skillsData.set({{stripPilot().id, skills}});
    // The skills list is built on its own, outside ContentView, so it can be grabbed at 1400
    // points whatever the shell's layout gives it.
    views::skills::SkillsView list(state);
    list.setCharacter(stripPilot());
    list.resize(1400, 700);
    list.show();
    shots::save(list, "skills-list-1400.png");
}


// Every screen of the main window with twenty characters of a generated universe (and
// three directors' corporations), refreshed against the fake services, at 1400 x 900,
// 1000 x 700 and the window's minimum size. Prints the sidebar's width on each.
//   --gtest_filter='MainWindowShots.*TwentyCharacters'
TEST(MainWindowShots, DISABLED_TwentyCharacters)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
    settings.clear();
    QDir(platform::appDataDir()).removeRecursively();
    views::icons::installTheme();

    // The universe starts from the tiny size, with three director corporations and larger counts
    // of corporation assets, contracts, orders and jobs, for twenty characters.
    testsupport::UniverseSize size = testsupport::UniverseSize::tiny();
    size.directorCorporations = 3;
    size.corporationAssets = 40;
    size.contracts = 20;
    size.orders = 20;
    size.industryJobs = 12;
    testsupport::FakeUniverse universe(20, size);
    testsupport::FakeServer server;
    universe.install(server);
    // Every host key points at the one fake server. sync() writes the keys out before AppState is
    // built.
    for (const char *key : {"apiHost", "killboardHost", "loginHost", "imageHost", "priceHost", "staticDataHost"})
        settings.setValue(QLatin1String(key), server.baseUrl().toString());
    settings.setValue(QStringLiteral("ssoClientID"), QStringLiteral("shots"));
    settings.sync();

    const QString service = QStringLiteral("test.quillmere.shots");
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    // Each character gets a token valid until a day after the universe's reference time, stored
    // under its character ID. Directors also get the corporation scopes, so their corporations'
    // data can load.
    for (int n = 0; n < universe.characterCount(); ++n) {
        esi::EVEToken token = universe.token(n, universe.reference().addDays(1));
        if (universe.isDirector(n))
            token.scopes += esi::EVESSOService::corporationScopes();
        keychain->put(service, QString::number(token.characterID), *esi::encodeToken(token));
    }
    AppEnvironment environment;
    // The manual clock stands at the reference time, so every token's expiry, one day later, stays
    // in the future throughout the run.
    environment.clock = std::make_shared<platform::ManualClock>(universe.reference());
    environment.keychain = std::move(keychain);
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = service;
    AppState state(std::move(environment));
    state.promotionPause = std::chrono::milliseconds(1);

    views::ContentView view(state, nullptr, std::make_unique<testsupport::InertStartupServices>());
    view.resize(1400, 900);
    view.show();
    // The return of refreshAll is not taken to mean every load has ended. The wait also requires
    // that no character is still busy.
    QCoro::waitFor(state.refreshAll());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const records::EVECharacter &character : state.characters.get())
            if (state.isCharacterBusy(character.id))
                return false;
        return true;
    }));
    // This guard makes front() below valid.
    ASSERT_FALSE(state.characters.get().empty());

    // Each screen pairs a file-name part with a function that brings it up. The list is built once
    // and replayed at each of the three sizes.
    struct Screen
    {
        QString name;
        std::function<void()> show;
    };
    std::vector<Screen> screens;
    const records::EVECharacter first = state.characters.get().front();
    // The lambdas take first and tab by value and view by reference. The view lives until the end
    // of the test, after the last call.
    for (int tab = 0; tab < int(views::CharacterTabs.size()); ++tab)
        screens.push_back({QStringLiteral("character-%1").arg(QLatin1String(views::CharacterTabs[std::size_t(tab)].label)),
                           [&view, first, tab] {
                               view.setSelection(views::SidebarSelection::character(first));
                               view.characterDetail()->tabs()->setCurrentIndex(tab);
                           }});
    const auto &globalTabs = global::GlobalStatsView::tabEntries();
    for (int tab = 0; tab < int(globalTabs.size()); ++tab)
        screens.push_back({QStringLiteral("global-%1").arg(globalTabs[std::size_t(tab)].label), [&view, tab] {
                               view.setSelection(views::SidebarSelection::globalStats());
                               view.findChild<global::GlobalStatsView *>()->tabs()->setCurrentIndex(tab);
                           }});
    // Corporation tabs are read from the live widget after selecting it and waiting, rather than
    // from a fixed list. Only the first corporation is shown, and none when the list is empty.
    if (!state.corporations.get().empty()) {
        const records::EVECorporation corporation = state.corporations.get().front();
        view.setSelection(views::SidebarSelection::corporation(corporation));
        pump(100);
        QTabWidget *tabs = view.corporationDetail()->tabs();
        for (int tab = 0; tab < tabs->count(); ++tab)
            screens.push_back({QStringLiteral("corporation-%1").arg(tabs->tabText(tab)), [&view, corporation, tab] {
                                   view.setSelection(views::SidebarSelection::corporation(corporation));
                                   view.corporationDetail()->tabs()->setCurrentIndex(tab);
                               }});
    }

    // Each dimension of minimum is the larger of minimumSize and minimumSizeHint.
    const QSize minimum = view.minimumSize().expandedTo(view.minimumSizeHint());
    for (const QSize windowSize : {QSize(1400, 900), QSize(1000, 700), minimum}) {
        view.resize(windowSize);
        for (const Screen &screen : screens) {
            screen.show();
            pump(250);
            const QString name = QStringLiteral("%1x%2-%3.png").arg(windowSize.width()).arg(windowSize.height()).arg(screen.name);
            // Only the saved path is lower-cased, with spaces turned into underscores, so
            // "1000x700-character-Orders.png" becomes "1000x700-character-orders.png". The printed
            // name keeps its case.
            view.grab().save(QDir(folder).filePath(name.toLower().replace(u' ', u'_')));
            std::printf("%s: sidebar %d\n", qPrintable(name), view.sidebar()->width());
        }
    }
    // stdout is flushed so the printed sidebar widths appear before gtest's own output.
    std::fflush(stdout);
}

} // namespace main_window_shots_test
