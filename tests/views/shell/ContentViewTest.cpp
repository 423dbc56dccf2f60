/*
 * Drives a ContentView over a real AppState and checks that the view follows changes to the state.
 * Covered are the sidebar rows, the detail stack and its tab strips, the split, the alerts and the
 * static-data prompt. The fixture starts every test from cleared settings and an empty data
 * directory. It points the static-data and image hosts at a FakeServer, uses a manual clock and an
 * in-memory keychain, and builds the view with inert start-up services. Tests change the state,
 * then call settle() so queued updates land before they look; select() changes the page through
 * the sidebar's list. everyScreen() and directorAndCorporation() together let a test visit every
 * tab of the character, global and corporation screens.
 */
#include "views/shell/ContentView.h"

#include <functional>
#include <map>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/MemoryKeychain.h"
#include "platform/Settings.h"
#include "records/SnapshotRecords.h"
#include "staticdata/SDEService.h"
#include "storage/SnapshotStore.h"
#include "support/FakeServer.h"
#include "support/StaticDataGenerator.h"
#include "views/corporation/CorpDetailView.h"
#include "views/global/GlobalStatsView.h"
#include "views/shell/CharacterDetailView.h"
#include "views/corporation/CorpDetailView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FilterBar.h"
#include "views/kit/Icons.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"
#include "views/kit/PlainText.h"
#include "views/shell/SidebarDelegate.h"
#include "views/shell/SidebarListView.h"
#include "views/shell/SidebarModel.h"
#include "support/InertStartupServices.h"
#include "support/QuitCatcher.h"
#include "views/shell/StartupSequence.h"
#include "views/shell/WindowManager.h"
#include "support/WaitUntil.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace content_view_test {

using namespace app;
using views::ContentView;
using views::SidebarRow;
using views::SidebarSelection;


// Fills id, name and, when given, the corporation; every other field keeps its default.
records::EVECharacter pilot(qint64 id, const char *name, std::optional<qint64> corporationID = std::nullopt)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.corporationID = corporationID;
    return c;
}

// The fixed ticker "TCK" is what the sidebar subtitle test expects, and the director id ties the
// corporation to a registering character.
records::EVECorporation corporation(qint64 id, const char *name, qint64 director)
{
    records::EVECorporation c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.ticker = QStringLiteral("TCK");
    c.directorCharacterID = director;
    return c;
}

// Several passes, so events that earlier events post in turn also run; a single pass could leave
// such chains half done.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

using testsupport::waitUntil;

class ContentViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings of earlier tests would otherwise carry over into this one.
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        // Snapshots stored by earlier tests would otherwise be restored into the new state.
        QDir(platform::appDataDir()).removeRecursively();
        // Static data and images are fetched from the FakeServer, so each test controls what those
        // requests get back.
        platform::Settings().setValue(platform::hostSettingKey(platform::Host::StaticData), server.baseUrl().toString());
        platform::Settings().setValue(platform::hostSettingKey(platform::Host::Images), server.baseUrl().toString());
        // A fixed now, moved only by advance(), so cooldowns and wait-until times come out exact.
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        AppEnvironment environment;
        environment.clock = clock;
        auto memoryKeychain = std::make_unique<platform::MemoryKeychain>();
        // The raw pointer is taken before the move; the state then owns the keychain, so the
        // pointer is valid only while the state lives.
        keychain = memoryKeychain.get();
        environment.keychain = std::move(memoryKeychain);
        // Returning false means no browser is ever opened.
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.tokens");
        state = std::make_unique<AppState>(std::move(environment));
        // Inert start-up services keep the view's own start-up from doing anything; tests that
        // need the real sequence build the view without them.
        view = std::make_unique<ContentView>(*state, nullptr, std::make_unique<testsupport::InertStartupServices>());
        view->resize(1000, 640);
    }

    void TearDown() override
    {
        // The view was built on a reference to the state, so it goes first.
        view.reset();
        state.reset();
    }

    // Row kinds in the sidebar's order, so a test can compare the whole layout at once.
    [[nodiscard]] std::vector<SidebarRow::Kind> kinds() const
    {
        std::vector<SidebarRow::Kind> out;
        for (const SidebarRow &row : view->sidebar()->model().rows())
            out.push_back(row.kind);
        return out;
    }

    // Selects through the list's current index, as a click would, rather than through
    // setSelection.
    void select(const SidebarSelection &selection)
    {
        const int row = view->sidebar()->model().rowOf(selection);
        // An ASSERT in a void helper returns only from the helper; the calling test goes on with a
        // failure recorded.
        ASSERT_GE(row, 0);
        view->sidebar()->list()->setCurrentIndex(view->sidebar()->model().index(row));
        // The view switches its page on a queued update, so it must settle before the caller
        // looks.
        settle();
    }

    // Every tab of the character "Alpha" (id 1), of Global Stats and of `corp`, each
    // with what shows it.
    struct Screen
    {
        std::string name;
        std::function<void()> show;
    };
    // Every show lambda selects its owner again before setting the tab, so the screens can be
    // shown in any order and any number of times.
    std::vector<Screen> everyScreen(const records::EVECorporation &corp)
    {
        std::vector<Screen> screens;
        // Character tabs come from views::CharacterTabs, so a tab added there joins every tour.
        for (int tab = 0; tab < int(views::CharacterTabs.size()); ++tab)
            screens.push_back({std::string("character ") + views::CharacterTabs[std::size_t(tab)].label, [this, tab] {
                                   select(SidebarSelection::character(pilot(1, "Alpha", 500)));
                                   view->characterDetail()->tabs()->setCurrentIndex(tab);
                               }});
        const auto &globalTabs = global::GlobalStatsView::tabEntries();
        for (int tab = 0; tab < int(globalTabs.size()); ++tab)
            screens.push_back({"global " + globalTabs[std::size_t(tab)].label.toStdString(), [this, tab] {
                                   select(SidebarSelection::globalStats());
                                   view->findChild<global::GlobalStatsView *>()->tabs()->setCurrentIndex(tab);
                               }});
        // Selected here only to reach the corporation's tab widget and count its tabs.
        select(SidebarSelection::corporation(corp));
        QTabWidget *corpTabs = view->corporationDetail()->tabs();
        // Five tabs only with the Director role that directorAndCorporation() grants.
        EXPECT_EQ(corpTabs->count(), 5) << "a director sees every corporation tab";
        for (int tab = 0; tab < corpTabs->count(); ++tab)
            screens.push_back({"corporation " + corpTabs->tabText(tab).toStdString(), [this, corp, tab] {
                                   select(SidebarSelection::corporation(corp));
                                   view->corporationDetail()->tabs()->setCurrentIndex(tab);
                               }});
        return screens;
    }

    // Alpha (id 1) and the corporation it directs (500), for a tour of every screen;
    // the screens load nothing.
    records::EVECorporation directorAndCorporation()
    {
        // Demo mode is set before the character and corporation arrive.
        state->isDemoMode.set(true);
        state->characters.set({pilot(1, "Alpha", 500)});
        records::EVECorporation corp = corporation(500, "Alpha Corp", 1);
        // The Director role is what gives a corporation's strip all five tabs.
        corp.roles.roles.insert(QStringLiteral("Director"));
        state->corporations.set({corp});
        settle();
        return corp;
    }

    testsupport::FakeServer server;
    std::shared_ptr<platform::ManualClock> clock;
    platform::MemoryKeychain *keychain = nullptr; // owned by the state
    std::unique_ptr<AppState> state;
    std::unique_ptr<ContentView> view;
};


// Starts from an empty state and adds corporations, then characters, then an add in progress,
// checking rows and commands after each step.
TEST_F(ContentViewTest, SidebarSectionsAndCommandsFollowTheState)
{
    using Kind = SidebarRow::Kind;
    settle();
    EXPECT_TRUE(kinds().empty());
    EXPECT_FALSE(view->sidebar()->emptyPanel()->isHidden()) << "No Characters";
    EXPECT_FALSE(view->sidebar()->refreshAllButton()->isEnabled());
    EXPECT_TRUE(view->sidebar()->addButton()->isEnabled());
    EXPECT_EQ(view->detail()->currentWidget(), view->emptyPanel());
    EXPECT_EQ(view->emptyPanel()->title(), QStringLiteral("No Character Selected"));

    // Corporations alone list their header and row, and the global row stays away while there are
    // no characters.
    state->corporations.set({corporation(500, "Corp", 1)});
    settle();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::CorporationsHeader, Kind::Corporation}))
        << "corporations listed beneath the empty panel, no global row";

    state->characters.set({pilot(2, "bob"), pilot(1, "Carol")});
    // An empty error text still marks character 1 as failed.
    state->characterErrors.set({{1, QString()}});
    // Both characters load; bob (id 2) shows Busy, while Carol (id 1) also has an error and shows
    // Error, so the error badge wins over the busy one.
    state->isLoadingInfo.set({{1, true}, {2, true}});
    settle();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Character, Kind::Character, Kind::CorporationsHeader,
                                          Kind::Corporation, Kind::GlobalStats}));
    const auto &rows = view->sidebar()->model().rows();
    EXPECT_EQ(rows[0].title, QStringLiteral("bob"));
    EXPECT_EQ(rows[0].badge, views::RowBadge::Busy);
    EXPECT_EQ(rows[1].badge, views::RowBadge::Error) << "an empty error text still shows the badge";
    // Row 3 is corporation 500, whose director id 1 is Carol, giving "[TCK] · registered via
    // Carol".
    EXPECT_EQ(rows[3].subtitle, QStringLiteral("[TCK] \u00B7 registered via Carol"));
    EXPECT_TRUE(view->sidebar()->emptyPanel()->isHidden());
    EXPECT_TRUE(view->sidebar()->refreshAllButton()->isEnabled());

    // While a corporation is being added, the add button is disabled.
    state->isAddingCorp.set(true);
    settle();
    EXPECT_FALSE(view->sidebar()->addButton()->isEnabled());
}

TEST_F(ContentViewTest, CorporationCommandsAreOffered)
{
    state->characters.set({pilot(1, "Alpha", 500)});
    state->corporations.set({corporation(500, "Alpha Corp", 1)});
    settle();

    // The add button carries a menu; its first action adds a character and the corporation action
    // is found by object name.
    QMenu *add = view->sidebar()->addButton()->menu();
    ASSERT_TRUE(add);
    const auto *addCharacter = add->actions().value(0);
    ASSERT_TRUE(addCharacter);
    EXPECT_TRUE(addCharacter->isEnabled());
    const auto *addCorporation = add->findChild<QAction *>(QStringLiteral("addCorporation"));
    ASSERT_TRUE(addCorporation);
    EXPECT_TRUE(addCorporation->isEnabled());

    const int corporationRow = view->sidebar()->model().rowOf(SidebarSelection::corporation(corporation(500, "Alpha Corp", 1)));
    // contextMenuFor hands the menu to the caller, which deletes it through the unique_ptr.
    std::unique_ptr<QMenu> corporationMenu(view->sidebar()->contextMenuFor(corporationRow, nullptr));
    ASSERT_TRUE(corporationMenu);
    const auto *refreshCorporation = corporationMenu->findChild<QAction *>(QStringLiteral("refreshCorporation"));
    ASSERT_TRUE(refreshCorporation);
    EXPECT_TRUE(refreshCorporation->isEnabled());

    // Row 0 is Alpha's character row.
    std::unique_ptr<QMenu> characterMenu(view->sidebar()->contextMenuFor(0, nullptr));
    ASSERT_TRUE(characterMenu);
    EXPECT_TRUE(characterMenu->actions().value(0)->isEnabled()) << "a character's Refresh works";
}

TEST_F(ContentViewTest, CharacterStripHasTwelveTabsStartsOnBioAndKeepsTheTabAcrossCharacters)
{
    state->characters.set({pilot(1, "Alpha"), pilot(2, "Beta")});
    settle();
    select(SidebarSelection::character(pilot(1, "Alpha")));
    ASSERT_EQ(view->detail()->currentWidget(), view->characterDetail());
    QTabWidget *tabs = view->characterDetail()->tabs();
    ASSERT_EQ(tabs->count(), 12);
    const char *labels[] = {"Bio", "Skills", "Queue", "Plans", "Combat", "Wallet", "Contracts", "Industry",
                            "Mining", "PI", "Orders", "Assets"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(labels[i]));
        EXPECT_FALSE(tabs->tabIcon(i).isNull()) << labels[i];
    }
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Tab 5 is Wallet; the test requires it to stay selected when the next character is chosen.
    tabs->setCurrentIndex(5);
    select(SidebarSelection::character(pilot(2, "Beta")));
    EXPECT_EQ(view->characterDetail()->tabs(), tabs) << "the same strip";
    EXPECT_EQ(tabs->currentIndex(), 5);
    // The strip is reused and only the character it shows changes.
    EXPECT_EQ(view->characterDetail()->character()->id, 2);

    select(SidebarSelection::globalStats());
    EXPECT_NE(view->detail()->currentWidget(), view->characterDetail());
    EXPECT_TRUE(qobject_cast<global::GlobalStatsView *>(view->detail()->currentWidget()));
    // Clearing the selection falls back to the empty panel.
    view->setSelection(std::nullopt);
    EXPECT_EQ(view->detail()->currentWidget(), view->emptyPanel());
}

// At 1000 points and down to the window's minimum width, every tab of the character
// strip, of the global strip and of a corporation's strip lies inside its bar: none
// waits behind a scroll arrow. Where the titles would not fit, the tabs show their
// symbols with the title as tooltip.
TEST_F(ContentViewTest, EveryTabStaysReachableDownToTheMinimumWidth)
{
    state->characters.set({pilot(1, "Alpha", 500)});
    records::EVECorporation director = corporation(500, "Alpha Corp", 1);
    director.roles.roles = {QStringLiteral("Director")};
    state->corporations.set({director});
    settle();
    view->show();
    const struct {
        const char *why;
        SidebarSelection selection;
        QTabWidget *tabs;
    } strips[] = {
        {"character", SidebarSelection::character(pilot(1, "Alpha")), view->characterDetail()->tabs()},
        {"global", SidebarSelection::globalStats(),
         view->findChild<global::GlobalStatsView *>()->tabs()},
        {"corporation", SidebarSelection::corporation(director), view->corporationDetail()->tabs()},
    };
    for (const auto &strip : strips) {
        select(strip.selection);
        // 1400 is wider than the test's 1000 and the minimum width is the narrowest the window
        // allows; each width is checked for every strip.
        for (const int width : {1400, 1000, view->minimumWidth()}) {
            SCOPED_TRACE(std::string(strip.why) + " at " + std::to_string(width));
            view->resize(width, 700);
            settle();
            const QTabBar *bar = strip.tabs->tabBar();
            for (int i = 0; i < bar->count(); ++i) {
                // A tab rect that reaches outside the bar would sit behind a scroll arrow.
                EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
                // Only tabs that set a tooltip are checked, since wide layouts show titles and
                // need none.
                if (!bar->tabToolTip(i).isEmpty()) {
                    EXPECT_EQ(bar->tabToolTip(i), bar->tabText(i)) << "the title as tooltip";
                }
            }
        }
    }
}

// Every filter row of every screen, as narrow windows show it in symbols alone: no two
// controls of one row draw the same glyph, and the glyphs of a row are of one kind,
// all in one colour, with no colour badge among them.
TEST_F(ContentViewTest, EveryFilterRowDrawsGlyphsOfOneKindAndNoTwoAlike)
{
    // Icons are drawn from the installed theme, so the glyphs compared below are the ones the
    // screens show.
    views::icons::installTheme();
    const records::EVECorporation corp = directorAndCorporation();
    view->resize(1000, 700);
    view->show();
    // A row is the widget its controls lie in side by side; a screen's page may hold
    // those of other screens too, each row is looked at once.
    std::map<QWidget *, std::string> seen;
    for (const auto &[name, show] : everyScreen(corp)) {
        show();
        settle();
        std::map<QWidget *, QStringList> rows;
        QWidget *page = view->detail()->currentWidget();
        // Controls are grouped by their parent widget, the row they sit in side by side.
        for (views::FilterChip *chip : page->findChildren<views::FilterChip *>())
            rows[chip->parentWidget()] << chip->symbol();
        for (views::FilterMenuButton *button : page->findChildren<views::FilterMenuButton *>())
            rows[button->parentWidget()] << button->property("symbol").toString();
        for (const auto &[row, symbols] : rows) {
            // A row already checked on an earlier screen is skipped.
            if (!seen.emplace(row, name).second)
                continue;
            // As chips (14), as menus beside their titles (16) and alone (the large size).
            for (const int side : {14, 16, int(views::style::pointSize(views::style::TextStyle::Title2) * 1.4)}) {
                SCOPED_TRACE(name + " at " + std::to_string(side) + ": " + symbols.join(u' ').toStdString());
                // One square cell per glyph, side by side, so the colour check sees the whole row
                // at once.
                QImage together(side * int(symbols.size()), side, QImage::Format_ARGB32);
                together.fill(Qt::transparent);
                QPainter painter(&together);
                std::vector<QImage> drawn;
                for (const QString &symbol : symbols) {
                    const QImage glyph = views::icons::icon(symbol).pixmap(QSize(side, side)).toImage();
                    // QImage equality compares pixels, so two different symbol names that draw the
                    // same picture still fail.
                    for (std::size_t other = 0; other < drawn.size(); ++other)
                        EXPECT_NE(glyph, drawn[other]) << symbol.toStdString() << " is drawn as "
                                                       << symbols[qsizetype(other)].toStdString();
                    // Each glyph goes into the next free cell: x = side × number of glyphs drawn
                    // so far.
                    painter.drawImage(side * int(drawn.size()), 0, glyph);
                    drawn.push_back(glyph);
                }
                // The painter must end before the image is read.
                painter.end();
                EXPECT_TRUE(views::icons::isOneColour(together)) << "glyphs of more than one colour";
            }
        }
    }
    // Fewer distinct rows would mean some screens' filter rows were never reached.
    EXPECT_GE(seen.size(), 15u) << "the filter rows of the character, global and corporation screens";
}

// Turning from screen to screen never moves the split, whatever width each screen
// would like; the user's move of it stays through the screens and a wider window.
TEST_F(ContentViewTest, TheSplitStaysWhereItIsUntilTheUserMovesIt)
{
    const records::EVECorporation corp = directorAndCorporation();
    view->resize(1000, 700);
    view->show();
    settle();
    QWidget *sidebar = view->sidebar();
    const int first = sidebar->width();
    // 240 is the sidebar width the test expects before any move.
    EXPECT_EQ(first, 240) << "the sidebar's ideal width";
    const auto screens = everyScreen(corp);
    for (const auto &[name, show] : screens) {
        show();
        settle();
        EXPECT_EQ(sidebar->width(), first) << name;
    }

    // The user drags the handle 60 points to the right.
    auto *splitter = view->findChild<QSplitter *>();
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    // Events go straight to the handle through sendEvent, so no real pointer or window focus is
    // needed.
    const auto drag = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    drag(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    drag(QEvent::MouseMove, grip + QPoint(60, 0), Qt::LeftButton);
    // Press, move 60 points and release; with the sidebar on the left this makes it 240 + 60 = 300
    // wide.
    drag(QEvent::MouseButtonRelease, grip + QPoint(60, 0), Qt::NoButton);
    settle();
    const int moved = sidebar->width();
    ASSERT_EQ(moved, first + 60);
    for (const auto &[name, show] : screens) {
        show();
        settle();
        EXPECT_EQ(sidebar->width(), moved) << name;
    }
    // Extra window width must go to the detail, not the sidebar.
    view->resize(1200, 700);
    settle();
    EXPECT_EQ(sidebar->width(), moved) << "a wider window widens the screens";
}

TEST_F(ContentViewTest, RemovingTheSelectedOwnerShowsTheEmptyPanel)
{
    state->characters.set({pilot(1, "Alpha", 500), pilot(2, "Beta")});
    state->corporations.set({corporation(500, "Alpha Corp", 1)});
    settle();

    // Removing another character keeps the selection.
    select(SidebarSelection::character(pilot(1, "Alpha")));
    // Row 1 is Beta, the unselected character.
    std::unique_ptr<QMenu> betaMenu(view->sidebar()->contextMenuFor(1, nullptr));
    ASSERT_TRUE(betaMenu);
    betaMenu->findChild<QAction *>(QStringLiteral("remove"))->trigger();
    settle();
    // Removing an unselected character leaves the selection on Alpha.
    ASSERT_TRUE(view->selection());
    EXPECT_EQ(view->selection()->id(), 1);

    // A corporation that goes with its registering character does not stay on screen.
    select(SidebarSelection::corporation(corporation(500, "Alpha Corp", 1)));
    EXPECT_NE(view->detail()->currentWidget(), view->emptyPanel());
    // Row 0 is Alpha, director of corporation 500, so removing Alpha also removes the selected
    // corporation.
    std::unique_ptr<QMenu> alphaMenu(view->sidebar()->contextMenuFor(0, nullptr));
    alphaMenu->findChild<QAction *>(QStringLiteral("remove"))->trigger();
    settle();
    EXPECT_TRUE(state->corporations.get().empty());
    EXPECT_FALSE(view->selection());
    // With the selected corporation gone, the selection clears and the empty panel shows.
    EXPECT_EQ(view->detail()->currentWidget(), view->emptyPanel());
}

TEST_F(ContentViewTest, RefreshAllComesBackWhenTheCooldownEndsWithoutAnyOtherChange)
{
    state->characters.set({pilot(1, "Alpha")});
    settle();
    // A manual refresh starts a cooldown, during which Refresh All is disabled.
    state->recordManualRefresh(pilot(1, "Alpha"));
    settle();
    EXPECT_FALSE(view->sidebar()->refreshAllButton()->isEnabled());
    QTimer *cooldown = nullptr;
    // The cooldown timer is the active single-shot timer among the sidebar's timers; if several
    // match, the last one found is kept.
    for (QTimer *timer : view->sidebar()->findChildren<QTimer *>()) {
        if (timer->isSingleShot() && timer->isActive())
            cooldown = timer;
    }
    ASSERT_TRUE(cooldown) << "a look-again is scheduled for the end of the cooldown";
    EXPECT_GE(cooldown->interval(), 60000);

    // The manual clock moves past the 60 s first, so the check the timer runs sees the cooldown
    // ended.
    clock->advance(60'000);
    // Restarting with 0 fires the timer on the next event pass instead of waiting its real
    // interval.
    cooldown->start(0);
    settle();
    EXPECT_TRUE(view->sidebar()->refreshAllButton()->isEnabled());
}

TEST_F(ContentViewTest, RefreshAllDuringTheApiWaitSaysUntilWhenItRuns)
{
    state->characters.set({pilot(1, "Alpha")});
    settle();
    QLabel *held = view->sidebar()->heldRefreshLabel();
    EXPECT_FALSE(held->isVisibleTo(view.get()));
    // The throttle is told to hold requests for 900 seconds.
    state->esi().throttle().block(900);
    view->sidebar()->refreshAllButton()->click();
    settle();

    // 900 seconds after the clock's 12:00 UTC, that is 12:15 UTC.
    const QDateTime end = clock->now().addSecs(900);
    EXPECT_EQ(state->refreshHeldUntil.get(), std::optional<QDateTime>(end));
    EXPECT_TRUE(held->isVisibleTo(view.get()));
    // The time is shown in local time in the locale's long format.
    EXPECT_EQ(held->text(), QStringLiteral("The game's API asked to wait until %1. Refresh All runs then.")
                                .arg(QLocale().toString(end.toLocalTime().time(), QLocale::LongFormat)));
    // Plain text, so the label never reads its text as markup.
    EXPECT_EQ(held->textFormat(), Qt::PlainText);
    EXPECT_FALSE(view->sidebar()->refreshAllButton()->isEnabled()) << "the refresh already waits";
    // A held refresh sends nothing, so no cooldown is recorded.
    EXPECT_TRUE(state->lastManualRefresh.get().isEmpty()) << "nothing was sent, so no cooldown runs";

    // Demo mode refreshes nothing, so it says nothing of a wait.
    state->isDemoMode.set(true);
    settle();
    EXPECT_FALSE(held->isVisibleTo(view.get()));
}

TEST_F(ContentViewTest, ErrorAlertFollowsTheFlagAndClosingClearsOnlyTheFlag)
{
    // A missing message falls back to the generic text checked below.
    state->errorMessage.set(std::nullopt);
    state->showError.set(true);
    settle();
    auto *alert = view->findChild<QMessageBox *>(QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(alert->text(), QStringLiteral("An unknown error occurred."));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    // OK clears only the flag; the message stays, as the second half checks.
    alert->button(QMessageBox::Ok)->click();
    settle();
    EXPECT_FALSE(state->showError.get());

    // Markup in the message is shown as literal text, since the alert uses plain text.
    state->errorMessage.set(QStringLiteral("<b>boom</b>"));
    state->showError.set(true);
    settle();
    alert = view->findChild<QMessageBox *>(QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("<b>boom</b>"));
    alert->button(QMessageBox::Ok)->click();
    settle();
    EXPECT_FALSE(state->showError.get());
    EXPECT_EQ(state->errorMessage.get(), QStringLiteral("<b>boom</b>")) << "the message is kept";
}

// The keyring's refusal reads as a sentence; what the keyring said (a raw D-Bus
// message) is the alert's detail, not its text.
TEST_F(ContentViewTest, KeyringAlertSaysTheKeyringRefusedWithItsReasonAsDetail)
{
    const QString reason = QStringLiteral("Object does not exist at path \u201c/org/freedesktop/secrets/collection/login\u201d");
    // Later writes to the keychain fail with this reason.
    keychain->refuseWrites(reason);
    esi::EVEToken token;
    token.characterID = 90000001;
    token.characterName = QStringLiteral("Pilot");
    token.accessToken = QStringLiteral("access");
    token.refreshToken = QStringLiteral("refresh");
    // The token expires 20 minutes after the clock's now.
    token.expiresAt = QDateTime(QDate(2026, 5, 1), QTime(12, 20), Qt::UTC);
    token.scopes = {QStringLiteral("publicData")};
    // Saving the token is the write the keychain refuses, which raises the alert.
    state->store().save(token);
    settle();
    auto *alert = view->findChild<QMessageBox *>(QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("The system keyring refused to store your sign-in."));
    EXPECT_EQ(alert->detailedText(), reason);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    alert->button(QMessageBox::Ok)->click();
    settle();

    // A later alert must not inherit the keyring alert's detail.
    state->showAlert(QStringLiteral("Something else"));
    settle();
    alert = view->findChild<QMessageBox *>(QStringLiteral("errorAlert"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->detailedText().isEmpty()) << "a later alert carries no old detail";
}

TEST_F(ContentViewTest, DownloadQuestionAnsweredNotNowLetsThePreparationGoOn)
{
    // The fake server answers the manifest request, which leads the service to ask before
    // downloading.
    server.get(QString::fromLatin1(staticdata::SDEService::ManifestPath),
               testsupport::FakeResponse::json("{\"_key\":\"sde\"}\n" + testsupport::sdeManifest(100)));
    bool prepared = false;
    // The lambda runs when prepare() finishes; the application object is the context that keeps
    // the connection alive.
    QCoro::connect(state->sde().prepare(), QCoreApplication::instance(), [&] { prepared = true; });
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QMessageBox *>(QStringLiteral("downloadPrompt")) != nullptr; }));
    auto *prompt = view->findChild<QMessageBox *>(QStringLiteral("downloadPrompt"));
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Download EVE Data?"));
    EXPECT_EQ(prompt->text(), QStringLiteral("Quillmere needs to download the EVE Static Data Export (about 150 MB) "
                                             "to show item, skill, and map information. Download it now?"));
    auto *download = prompt->findChild<QPushButton *>(QStringLiteral("download"));
    auto *notNow = prompt->findChild<QPushButton *>(QStringLiteral("notNow"));
    ASSERT_TRUE(download && notNow);
    EXPECT_EQ(download->text(), QStringLiteral("Download"));
    EXPECT_EQ(notNow->text(), QStringLiteral("Not Now"));

    // Declining lets prepare() finish without starting a download or leaving the prompt or a
    // download sheet behind.
    notNow->click();
    ASSERT_TRUE(waitUntil([&] { return prepared; }));
    ASSERT_FALSE(state->sde().needsDownloadConfirmation());
    EXPECT_FALSE(state->sde().isDownloading());
    settle();
    EXPECT_EQ(view->findChild<QMessageBox *>(QStringLiteral("downloadPrompt")), nullptr);
    EXPECT_EQ(view->findChild<QDialog *>(QStringLiteral("downloadSheet")), nullptr);
}

// The question is modal, so the main window's shortcuts never reach it: Ctrl+Q pressed
// on it quits through the application's one Quit, which ends the question unanswered:
// nothing is downloaded and the start-up goes no further.
TEST_F(ContentViewTest, CtrlQOnTheDownloadQuestionQuitsAndDownloadsNothing)
{
    const QString archive = QString::fromLatin1(staticdata::SDEService::ArchivePath);
    server.get(QString::fromLatin1(staticdata::SDEService::ManifestPath),
               testsupport::FakeResponse::json("{\"_key\":\"sde\"}\n" + testsupport::sdeManifest(100)));
    view.reset(); // the main window has its own, with the application's start-up
    testsupport::QuitCatcher quitCatcher; // before the window's filters, so they see a quit first
    // The WindowManager builds the main window, whose central widget is the ContentView under
    // test.
    views::WindowManager windows(*state);
    windows.openMainWindow();
    auto *content = qobject_cast<ContentView *>(windows.mainWindow()->centralWidget());
    ASSERT_TRUE(content);
    // The real start-up sequence is what raises the download prompt.
    content->startUp();

    // A QPointer becomes null if the prompt is deleted, so the final waits can test it safely.
    QPointer<QMessageBox> prompt;
    ASSERT_TRUE(waitUntil([&] {
        prompt = content->findChild<QMessageBox *>(QStringLiteral("downloadPrompt"));
        return prompt && prompt->isVisible();
    }));
    prompt->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == prompt; }));
    // The prompt must be the active modal widget, so the key press is delivered to it and not to
    // the main window.
    ASSERT_EQ(QApplication::activeModalWidget(), prompt.data());

    // Counts triggers of the application's one Quit action.
    const QSignalSpy quitTriggered(windows.quitAction(), &QAction::triggered);
    // Ctrl+Q goes to the prompt itself, not the main window, to show that the shortcut still
    // reaches Quit through the modal.
    QTest::keyClick(prompt, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(quitTriggered.count(), 1) << "Ctrl+Q reaches the application's Quit";
    ASSERT_TRUE(waitUntil([&] { return quitCatcher.quits >= 1; })) << "the application is asked to quit";
    ASSERT_TRUE(state->sde().isClosed()) << "the quit ends the static data's work";
    ASSERT_FALSE(state->sde().needsDownloadConfirmation());
    ASSERT_TRUE(waitUntil([&] { return !prompt || !prompt->isVisible(); })) << "the question closes unanswered";

    EXPECT_FALSE(state->sde().isDownloading());
    // No request reached the archive path, so the download never began.
    EXPECT_TRUE(server.requestsTo(archive).empty()) << "nothing is downloaded";
    // The start-up would record this key once it refreshed, so its absence shows the sequence
    // stopped.
    EXPECT_FALSE(platform::Settings().contains(QStringLiteral("lastAutoRefreshTime"))) << "nor is anything refreshed";
}

TEST_F(ContentViewTest, StaticDataErrorAlertShowsTheTextAndOkClearsIt)
{
    // A 500 on the manifest makes prepare() finish with an error.
    server.get(QString::fromLatin1(staticdata::SDEService::ManifestPath), testsupport::FakeResponse::error(500));
    bool prepared = false;
    QCoro::connect(state->sde().prepare(), QCoreApplication::instance(), [&] { prepared = true; });
    ASSERT_TRUE(waitUntil([&] { return prepared; }));
    ASSERT_TRUE(state->sde().error());
    settle();
    auto *alert = view->findChild<QMessageBox *>(QStringLiteral("sdeErrorAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("SDE Error"));
    // The alert's text is the service's error string unchanged.
    EXPECT_EQ(alert->text(), *state->sde().error()) << "shown verbatim";
    alert->button(QMessageBox::Ok)->click();
    settle();
    // OK clears the service's error as well as closing the alert.
    EXPECT_FALSE(state->sde().error());
    EXPECT_EQ(view->findChild<QMessageBox *>(QStringLiteral("sdeErrorAlert")), nullptr);
}

TEST_F(ContentViewTest, ErrorBadgeOpensTheSyncErrorWithTheCurrentEntry)
{
    state->characters.set({pilot(1, "Alpha")});
    state->characterErrors.set({{1, QStringLiteral("Re-authentication required")}});
    settle();
    auto *delegate = qobject_cast<views::SidebarDelegate *>(view->sidebar()->list()->itemDelegate());
    ASSERT_TRUE(delegate);
    // The delegate's signal is emitted directly, standing in for a click on the badge's pixels.
    Q_EMIT delegate->errorBadgeClicked(view->sidebar()->model().index(0));
    settle();
    // The sync-error alert is parented under the sidebar, not the content view.
    auto *alert = view->sidebar()->findChild<QMessageBox *>(QStringLiteral("syncError"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Sync Error"));
    EXPECT_EQ(alert->text(), QStringLiteral("Re-authentication required"));
    // The tooltip passes through plainToolTip, so error text is never read as markup.
    EXPECT_EQ(view->sidebar()->model().data(view->sidebar()->model().index(0), Qt::ToolTipRole).toString(),
              views::plainToolTip(QStringLiteral("Re-authentication required")))
        << "the row's tooltip is the error, escaped";

    // The entry goes away while the alert is open: the message falls back.
    state->characterErrors.set({});
    settle();
    EXPECT_EQ(alert->text(), QStringLiteral("An error occurred while syncing this character."));
}

TEST_F(ContentViewTest, TheRefreshCheckTicksEveryMinuteFromTheStart)
{
    // The timer runs from construction, before any show, and repeats every 60 000 ms.
    ASSERT_TRUE(view->autoRefreshTimer()->isActive());
    EXPECT_EQ(view->autoRefreshTimer()->interval(), 60000);
    EXPECT_FALSE(view->autoRefreshTimer()->isSingleShot());
}

TEST_F(ContentViewTest, WealthDataShownInGlobalStatsDoesNotRunThePageSwitching)
{
    state->characters.set({pilot(1, "Alpha")});
    settle();
    view->show();
    // Away first, so the switch back shows the wealth tab from inside the page switching.
    select(SidebarSelection::character(pilot(1, "Alpha")));
    select(SidebarSelection::globalStats());
    auto *stats = qobject_cast<global::GlobalStatsView *>(view->detail()->currentWidget());
    ASSERT_TRUE(stats);
    ASSERT_EQ(stats->tabs()->tabText(stats->tabs()->currentIndex()), QStringLiteral("Wealth"));
    settle();

    // Baseline of the view's page-switch runs; the writes below must not add to it.
    const int routes = view->routeRuns();
    records::EVECharacterInfo info;
    info.walletBalance = 1'000'000;
    state->charInfo.setAt(1, info);
    state->assets.setAt(1, std::vector<records::EVEAsset>{});
    state->isLoadingInfo.setAt(1, true);
    state->isLoadingAssets.setAt(1, true);
    // One market price is enough for the wealth tab to recompute.
    state->assetMarketPrices.set({{34, 5.0}});
    settle();
    EXPECT_EQ(view->routeRuns(), routes) << "what the wealth tab loads and shows is not the page switching's";
}

// With stored data, the window's first paint comes before the restore has read every
// character, and the restore goes on after it: read whole inside the first show, it
// held the window unpainted until the last character's data was in.
TEST_F(ContentViewTest, TheWindowPaintsBeforeTheStoredDataIsRestored)
{
    // Both go, so the new state restores from the stored files and keychain entries written below.
    view.reset();
    state.reset();
    // Nothing may reach a real host once the restore is done and the sequence goes on.
    for (const platform::Host host : {platform::Host::Api, platform::Host::Login, platform::Host::Prices, platform::Host::Killboard})
        platform::Settings().setValue(platform::hostSettingKey(host), server.baseUrl().toString());
    constexpr int Characters = 3;
    const QString service = QStringLiteral("test.quillmere.tokens");
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    const storage::SnapshotStore files;
    for (qint64 id = 1; id <= Characters; ++id) {
        const esi::EVEToken token{id, QStringLiteral("Pilot %1").arg(id), QStringLiteral("access"), QStringLiteral("refresh"),
                                  clock->now().addSecs(1200), esi::EVESSOService::characterScopes().split(QLatin1Char(' '))};
        // Each token is stored under the test's service with the character id as its account.
        keychain->put(service, QString::number(id), *esi::encodeToken(token));
        // Character id's evermarks snapshot carries id × 100, so character 2 restores 200.
        files.save(toJson(records::EvermarksSnapshot{id * 100, 1, 2}), QStringLiteral("evermarks"), id);
    }
    files.flush(); // the state's own store does not wait for this one's writes
    AppEnvironment environment;
    environment.clock = clock;
    environment.keychain = std::move(keychain);
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = service;
    state = std::make_unique<AppState>(std::move(environment));
    view = std::make_unique<ContentView>(*state); // the application's own start-up sequence
    view->resize(1000, 640);

    // Records how many evermarks were restored when the sidebar first paints; later paints leave
    // the first count as it is.
    struct FirstPaint final : QObject
    {
        const AppState *app = nullptr;
        std::optional<qsizetype> restoredThen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !restoredThen)
                restoredThen = app->evermarks.get().size();
            // Returning false lets the paint go ahead, so the filter only observes.
            return false;
        }
    } paint;
    paint.app = state.get();
    // The list paints on its viewport, so the filter goes there.
    view->sidebar()->list()->viewport()->installEventFilter(&paint);

    view->show();
    // show() returns before any stored data is read.
    EXPECT_TRUE(state->evermarks.get().isEmpty()) << "nothing is read before the window returns to the event loop";
    ASSERT_TRUE(waitUntil([&] { return state->evermarks.get().size() == Characters; }));
    ASSERT_TRUE(waitUntil([&] { return paint.restoredThen.has_value(); }));
    // At the first paint fewer than all three characters were restored.
    EXPECT_LT(*paint.restoredThen, Characters);
    // Character 2's value, 2 × 100, shows the snapshot was read whole.
    EXPECT_EQ(state->evermarks.get().value(2), 200);
}

} // namespace content_view_test
