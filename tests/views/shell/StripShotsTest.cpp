// Pictures of the tab strips at 1000 points and at the window's minimum width, the
// selected Global Stats row and the skills list at 1400 points, for review, written
// only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='StripShots.*'
#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "views/kit/Icons.h"
#include "views/shell/ContentView.h"
#include "views/shell/SidebarListView.h"
#include "views/shell/StartupSequence.h"
#include "views/skills/SkillsView.h"
#include "views/ShotSupport.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace strip_shots_test {

namespace {

class QuietStart final : public views::StartupServices
{
public:
    bool isDemoMode() const override { return false; }
    void enterDemoMode() override {}
    bool loadSnapshots() override { return false; }
    QCoro::Task<> prepareStaticData() override { co_return; }
    qint64 autoRefreshInterval() const override { return 0; }
    bool shouldAutoRefresh(qint64) const override { return false; }
    QCoro::Task<> refreshEverything() override { co_return; }
    QCoro::Task<> refreshAllCharacterInfo() override { co_return; }
    QCoro::Task<> discoverCorporations() override { co_return; }
};

records::EVECharacter stripPilot()
{
    records::EVECharacter c;
    c.id = 90000001;
    c.name = QStringLiteral("Aria Vale");
    return c;
}

} // namespace

TEST(StripShots, DISABLED_TabStripsSidebarAndSkills)
{
    // The run fails, rather than skips, when no folder is given, so a request without a target is
    // caught at once.
    ASSERT_FALSE(qEnvironmentVariable("QUILLMERE_SHOTS_DIR").isEmpty());
    // Stored settings and the app data folder are wiped first, so nothing kept from an earlier run
    // changes what the pictures show.
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    QDir(platform::appDataDir()).removeRecursively();
    // The icon theme is installed before any widget is built, so the saved pictures carry the
    // view's icons.
    views::icons::installTheme();

    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::SystemClock>();
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.quillmere.shots");
    // The state is declared before the views below, so it outlives them when the test's locals are
    // destroyed in reverse order.
    app::AppState state(std::move(environment));
    state.isDemoMode.set(true); // loads return at once
    // One pilot is listed; every later selection and the skills map refer to the same id,
    // 90000001.
    state.characters.set({stripPilot()});

    // The view takes ownership of the quiet startup services through the unique pointer.
    views::ContentView view(state, nullptr, std::make_unique<QuietStart>());
    view.show();
    view.setSelection(views::SidebarSelection::character(stripPilot()));
    // The list of widths is built once, after the character selection, so the second picture uses
    // the minimum width the view reports for that selection, and each file name carries its width,
    // as in strip-character-1000.png.
    for (const int width : {1000, view.minimumWidth()}) {
        view.resize(width, 700);
        shots::save(view, QStringLiteral("strip-character-%1.png").arg(width).toLatin1().constData());
    }
    // Global Stats gets its own pair of pictures at the same two widths.
    view.setSelection(views::SidebarSelection::globalStats());
    for (const int width : {1000, view.minimumWidth()}) {
        view.resize(width, 700);
        shots::save(view, QStringLiteral("strip-global-%1.png").arg(width).toLatin1().constData());
    }

    records::EVESkillsData skills;
    skills.totalSP = 48'000'000;
    // Forty long-named skills in one group overflow the list and test how it lays out long text;
    // the trained level cycles 1 to 5 and the active level 1 to 4, so at i = 4 a skill is trained
    // to 5 but active at 1.
    for (int i = 0; i < 40; ++i)
        skills.skills.push_back({3300 + i, QStringLiteral("Large Hybrid Turret Specialization %1").arg(i),
                                 QStringLiteral("Gunnery"), 256000, 1 + i % 5, 1 + i % 4});
    // The skills map is keyed by character id, so the list finds these skills through the pilot
    // set on the next lines.
    state.skillsData.set({{stripPilot().id, skills}});
    views::skills::SkillsView list(state);
    list.setCharacter(stripPilot());
    // The list is sized before it is shown, so its first layout is already at 1400 points.
    list.resize(1400, 700);
    list.show();
    shots::save(list, "skills-list-1400.png");
}

} // namespace strip_shots_test
