/*
 * Drives the character overview page against a filled-in application state, a manual clock and a
 * fake image server, and checks what the page shows and how it behaves. The fixture wipes stored
 * settings and application data, points picture requests at the fake server, builds the state with
 * an in-memory keychain and fills it with two characters, only the first with records. Tests build
 * the page, hand it a character, size and show it, then call settle() before reading labels,
 * capsules and cards by type or object name. Countdown timers are fired by hand after moving the
 * clock, so no test waits in real time. The grid, fit row and ring chart are also checked on their
 * own.
 */
#include "views/overview/OverviewTab.h"

#include <functional>
#include <limits>

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QBuffer>
#include <QLocale>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "support/WaitUntil.h"
#include "storage/TypeIconCache.h"
#include "views/kit/BadgeView.h"
#include "views/kit/CardView.h"
#include "views/kit/Icons.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/ImageLoader.h"
#include "views/overview/OverviewLayout.h"
#include "views/shell/CharacterDetailView.h"
#include "views/kit/RingChart.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace overview_tab_test {

using namespace app;


// One UTC instant is both the manual clock's start and the base of every date in populate(), so
// countdowns come out as exact figures.
const QDateTime Now(QDate(2026, 5, 14), QTime(12, 0), Qt::UTC);

records::EVECharacter pilot(qint64 id, const char *name)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

records::EVESkill skill(qint64 id, const char *name, qint64 level)
{
    records::EVESkill s;
    s.id = id;
    s.name = QString::fromLatin1(name);
    s.trainedLevel = level;
    return s;
}

// One character with every kind of data the overview shows, one without any.
void populate(AppState &state)
{
    // The name carries markup on purpose: the first test checks it is shown as plain text, tags
    // and all.
    records::EVECharacter first = pilot(2112000001, "Aria <b>Solenne</b>");
    first.corporationID = 98000001;
    first.corporationName = QStringLiteral("Halcyon Drift Industries");
    first.allianceID = 99000001;
    first.allianceName = QStringLiteral("Quiet Meridian Compact");
    first.securityStatus = -2.04;
    first.birthday = QDateTime(QDate(2014, 3, 24), QTime(9, 30), Qt::UTC);
    records::EVECharacter second = pilot(2112000002, "Borin Vale");
    // The second character gets no records below, so later tests use it as the one with nothing
    // loaded.
    state.characters.set({first, second});

    records::EVESkillsData skills;
    skills.totalSP = 87'654'321;
    skills.unallocatedSP = 250'000;
    // This skill set is what earns the role capsules the first test looks for.
    skills.skills = {skill(21611, "Jump Drive Calibration", 5), skill(24311, "Amarr Carrier", 3),
                     skill(3423, "Capital Industrial Ships", 1), skill(33399, "Infomorph Synchronizing", 4),
                     skill(22761, "Recon Ships", 4), skill(21603, "Cynosural Field Theory", 5),
                     skill(3335, "Amarr Cruiser", 5), skill(28609, "Heavy Interdiction Cruisers", 1),
                     skill(22551, "Exhumers", 1), skill(17940, "Mining Barge", 5)};
    state.skillsData.set({{first.id, skills}});

    records::EVESkillQueueItem training;
    training.id = 0;
    training.skillID = 3339;
    training.skillName = QStringLiteral("Amarr Battleship");
    training.finishedLevel = 4;
    // Training began an hour before Now and ends nine hours after it, which is the "9h 0m
    // remaining" the accelerator capsule reports.
    training.startDate = Now.addSecs(-3600);
    training.finishDate = Now.addSecs(9 * 3600);
    training.trainingStartSP = 0;
    training.levelStartSP = 0;
    training.levelEndSP = 36'000;
    training.primaryAttr = 167;
    training.secondaryAttr = 166;
    state.skillQueue.set({{first.id, {training}}});

    records::EVECharacterAttributes attributes;
    attributes.charisma = 19;
    attributes.intelligence = 20;
    attributes.memory = 30;
    attributes.perception = 35;
    attributes.willpower = 25;
    state.charAttrs.set({{first.id, attributes}});
    state.charImplants.set({{first.id, {9941, 9942}}});

    records::EVECharacterInfo info;
    // Wallet 1.25 B plus the hull at 3 B and 2,000,000 ore at 200 each (0.4 B) gives the "4.65 B"
    // the first test expects; the blueprint copy adds nothing.
    info.walletBalance = 1'250'000'000;
    info.shipTypeName = QStringLiteral("Archon");
    info.shipPilotName = QStringLiteral("Lantern of Amber");
    info.solarSystemName = QStringLiteral("Amarr");
    info.regionName = QStringLiteral("Domain");
    info.locationName = QStringLiteral("Amarr VIII (Oris) - Emperor Family Academy");
    // Two hours before Now, so with a 20-hour wait the clone countdown starts at 18:00.
    info.lastCloneJumpDate = Now.addSecs(-2 * 3600);
    records::EVEJumpCloneInfo home;
    home.id = 1;
    home.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    home.locationType = QStringLiteral("station");
    home.implants = {9941};
    records::EVEJumpCloneInfo citadel;
    citadel.id = 2;
    citadel.locationName = QStringLiteral("Perimeter - Tranquility Trading Tower");
    citadel.locationType = QStringLiteral("structure");
    info.jumpClones = {home, citadel};
    state.charInfo.set({{first.id, info}});

    records::EVECharacterFatigue fatigue;
    // Three days, four hours and ten minutes ahead: the capsule shows "3d 4h", dropping the
    // minutes.
    fatigue.jumpFatigueExpireDate = Now.addSecs(3 * 86400 + 4 * 3600 + 600);
    state.charFatigue.set({{first.id, fatigue}});

    records::EVEAsset hull;
    hull.typeID = 23757;
    hull.quantity = 1;
    records::EVEAsset ore;
    ore.typeID = 1230;
    ore.quantity = 2'000'000;
    records::EVEAsset copy;
    copy.typeID = 23758;
    copy.quantity = 1;
    copy.isBlueprintCopy = true;
    state.assets.set({{first.id, {hull, ore, copy}}});
    // The copy's type is priced like its original, which must not count.
    state.assetMarketPrices.set({{23757, 3'000'000'000.0}, {1230, 200.0}, {23758, 9'000'000'000.0}});

    state.evermarks.set({{first.id, 12'500}});
    // Progress comes first and target second: a later test replaces this pair with a negative
    // target.
    state.dailyGoalProgress.set({{first.id, {5, 12}}});
}

// A portrait-like picture: a head and shoulders over a dark gradient.
testsupport::FakeResponse portraitResponse()
{
    // Draws a simple face in memory and encodes it as PNG, so the portrait request gets a real,
    // decodable image.
    QImage image(128, 128, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 128);
    sky.setColorAt(0, QColor(40, 60, 90));
    sky.setColorAt(1, QColor(10, 15, 30));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 170, 150));
    painter.drawEllipse(QPointF(64, 52), 24, 28);
    painter.setBrush(QColor(60, 40, 70));
    painter.drawEllipse(QPointF(64, 138), 52, 52);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    testsupport::FakeResponse response;
    response.headers = {{"Content-Type", "image/png"}};
    response.body = bytes;
    return response;
}

class OverviewTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The locale is pinned so figures like 87,654,321 read the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Stored settings and the app data folder are wiped so no test sees another's leftovers.
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
        QDir(platform::appDataDir()).removeRecursively();
        // Pictures come from the fake image server, never from the internet.
        testsupport::useImageHost(server.baseUrl());
        // These three paths are the pictures the first character's page asks for: portrait,
        // corporation logo and alliance logo.
        server.get(QStringLiteral("/characters/2112000001/portrait"), portraitResponse());
        server.get(QStringLiteral("/corporations/98000001/logo"), testsupport::pngResponse(QColor(200, 140, 40)));
        server.get(QStringLiteral("/alliances/99000001/logo"), testsupport::pngResponse(QColor(70, 110, 190)));
        AppEnvironment environment;
        // The state reads time from the shared manual clock, which tests move by hand.
        environment.clock = clock;
        // Secrets go to an in-memory keychain rather than the system one.
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        // Opening a link reports failure and does nothing, so no browser is launched.
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.quillmere.overview");
        state = std::make_unique<AppState>(std::move(environment));
        populate(*state);
    }

    // The page is drawn again when a picture it shows arrives (from the fake server's
    // thread, through Qt's), and a drawing replaces its widgets: the pictures asked for
    // are waited for, however slow the machine, before the page is looked at.
    void settle() const
    {
        // Several rounds of event processing let chained events, such as a redraw posted by
        // another handler, run before the wait and after it.
        const auto pump = [] {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        };
        pump();
        views::ImageLoader &images = views::ImageLoader::of(*state);
        // Polls until the image loader is idle and the type icon cache has nothing in flight; the
        // second pump then handles redraws those arrivals posted.
        testsupport::waitUntil(
            [&] { return images.isIdle() && state->typeIconCache().inFlight().isEmpty(); });
        pump();
    }

    static QStringList labelTexts(const QWidget &root)
    {
        QStringList texts;
        for (const auto *label : root.findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    // The card of the page with this title.
    static views::InfoCard *card(const QWidget &root, const QString &title)
    {
        // Matches the heading text exactly and skips cards without a heading; nullptr means no
        // card has that title.
        for (auto *candidate : root.findChildren<views::InfoCard *>())
            if (candidate->heading() && candidate->heading()->text() == title)
                return candidate;
        return nullptr;
    }

    // Runs a timer's work now, synchronously, instead of waiting for it.
    static void fire(QTimer *timer)
    {
        // A failed ASSERT in a helper ends only the helper, so a missing timer fails the test here
        // instead of reaching invokeMethod.
        ASSERT_TRUE(timer);
        // Emitting timeout with a direct connection runs its slots at once in this thread, after
        // the test has moved the clock.
        ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    }

    testsupport::FakeServer server;
    // Shared with the state through the environment, so advancing it here changes the time the
    // page reads.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>(Now);
    // Built in SetUp, where the environment holding the clock is moved into it.
    std::unique_ptr<AppState> state;
};


TEST_F(OverviewTabTest, ShowsTheCardsAndReflowsAtSevenHundredSixty)
{
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    tab.resize(1100, 900);
    tab.show();
    settle();

    const QStringList texts = labelTexts(tab);
    // "-2.0" is the security status at one decimal, and the ship's name appears inside curly
    // quotes.
    for (const char *expected : {"Aria <b>Solenne</b>", "87,654,321 SP", "Amarr Battleship IV", "4.65 B",
                                 "12,500", "Completed this month", "\u201CLantern of Amber\u201D", "Character ID",
                                 "2112000001", "-2.0", "Skills", "Active Implants"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    }
    QStringList capsules;
    QString fatigueTip;
    // The fatigue capsule's tooltip is kept to check the full sentence behind its short text.
    for (const auto *capsule : tab.findChildren<views::CapsuleBadge *>()) {
        capsules << capsule->text();
        if (capsule->text().startsWith(QStringLiteral("Fatigued")))
            fatigueTip = capsule->toolTip();
    }
    // The accelerator is read off the attributes (sum 129 over a base of 99: +6) and
    // the training schedule (boosted for the whole 9 hours left).
    EXPECT_TRUE(capsules.contains(QStringLiteral("Advanced (+6) \u00B7 9h 0m remaining")))
        << capsules.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(capsules.contains(QStringLiteral("Fatigued \u00B7 3d 4h")));
    EXPECT_TRUE(fatigueTip.contains(QStringLiteral("Jump fatigue clears in 3d 4h."))) << fatigueTip.toStdString();
    // Each role capsule comes from the skills populate() gave this character.
    for (const char *badge : {"Jump Capable", "Capital Pilot", "Rorqual Pilot", "Miner", "Cyno", "Hictor"})
        EXPECT_TRUE(capsules.contains(QString::fromLatin1(badge))) << badge;

    const auto *name = tab.findChild<QLabel *>(QStringLiteral("overviewName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->textFormat(), Qt::PlainText) << "a player's name is never rich text";

    auto *grid = tab.findChild<views::OverviewCardGrid *>(QStringLiteral("overviewCardGrid"));
    ASSERT_TRUE(grid);
    // At 1100 wide the grid has two columns; 600 is below the 760 break, so after the resize it
    // has one.
    EXPECT_EQ(grid->columns(), 2) << grid->width();
    tab.resize(600, 900);
    settle();
    // Looked up again, since a redraw replaces the page's widgets.
    grid = tab.findChild<views::OverviewCardGrid *>(QStringLiteral("overviewCardGrid"));
    EXPECT_EQ(grid->columns(), 1) << grid->width();
    // The capsule row sits in a fit row, which swaps to a compact form when the full one does not
    // fit.
    EXPECT_TRUE(tab.findChild<views::OverviewFitRow *>(QStringLiteral("overviewBadgeFit")));
}

// A value that fits on one line makes a row one line tall, whatever its length: the
// station a character is docked at is as tall as its system and region.
TEST_F(OverviewTabTest, ARowWhoseValueFitsOneLineIsOneLineTall)
{
    const QFont before = QApplication::font();
    // Two font sizes, each at two widths, so the rule does not hang on one set of font metrics.
    for (const qreal points : {9.0, 12.0}) {
        QFont font = before;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        views::OverviewTab tab(*state);
        tab.setCharacter(state->characters.get().front());
        tab.show();
        for (const int width : {1100, 600}) {
            SCOPED_TRACE(testing::Message() << points << " pt, " << width << " wide");
            tab.resize(width, 900);
            settle();
            QHash<QString, const views::BioRow *> rows;
            // Rows are keyed by their first label, the caption, such as "Docked At" or "System".
            for (const auto *row : tab.findChildren<views::BioRow *>())
                rows.insert(row->findChildren<QLabel *>().value(0)->text(), row);
            const views::BioRow *docked = rows.value(QStringLiteral("Docked At"));
            const views::BioRow *system = rows.value(QStringLiteral("System"));
            ASSERT_TRUE(docked && system);
            const QList<QLabel *> labels = docked->findChildren<QLabel *>();
            ASSERT_EQ(labels.size(), 2);
            ASSERT_TRUE(labels[1]->text().startsWith(QStringLiteral("Amarr VIII")));
            // One line's height is read off the caption label, which holds a single short word or
            // two.
            const int oneLine = labels[0]->sizeHint().height();
            // Without this, the station name would wrap and a taller row would be correct, so the
            // check would prove nothing.
            ASSERT_LE(labels[1]->fontMetrics().horizontalAdvance(labels[1]->text()), labels[1]->width())
                << "the station's name fits the row";
            EXPECT_EQ(system->height(), oneLine);
            EXPECT_EQ(docked->height(), oneLine);
        }
    }
    // The application font is process-wide, so it is put back for later tests.
    QApplication::setFont(before);
}

TEST(OverviewLayout, GridColumnsFollowTheGridsOwnWidth)
{
    views::OverviewCardGrid grid;
    grid.setCards({new QWidget, new QWidget, new QWidget, new QWidget});
    grid.show();
    // The break is at 760 pixels of the grid's own width: 759 and 300 give one column, 760 and
    // 1200 give two.
    for (const auto &[width, columns] : {std::pair{759, 1}, {760, 2}, {1200, 2}, {300, 1}}) {
        grid.resize(width, 400);
        // Events are processed so the resize is handled before columns() is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columns(), columns) << width;
    }
}

TEST(OverviewLayout, RingSectorsAreProportionalAndSkipNonPositiveValues)
{
    views::RingChart ring(56, 0.55, 2, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each positive value gets its share of 360 degrees: 5 and 7 out of 12 give 150 and 210. Zero,
    // negative and NaN values get no sweep, and when none is positive every sweep is zero.
    const struct {
        std::vector<views::RingChart::Sector> sectors;
        std::vector<double> sweeps;
    } cases[] = {
        {{{5, Qt::blue}, {7, Qt::gray}}, {150, 210}},
        {{{12, Qt::blue}, {0, Qt::gray}}, {360, 0}},
        {{{0, Qt::blue}, {0, Qt::gray}}, {0, 0}},
        {{{-3, Qt::blue}, {nan, Qt::gray}, {1, Qt::red}}, {0, 0, 360}},
    };
    for (const auto &c : cases) {
        ring.setSectors(c.sectors);
        const auto sweeps = ring.sweeps();
        ASSERT_EQ(sweeps.size(), c.sweeps.size());
        for (size_t i = 0; i < sweeps.size(); ++i)
            EXPECT_NEAR(sweeps[i], c.sweeps[i], 1e-9) << i;
        (void)ring.grab(); // painting any of these must not fail
    }
}

TEST(OverviewLayout, FitRowShowsTheFirstAlternativeThatFits)
{
    auto *full = new QWidget;
    full->setFixedSize(300, 20);
    auto *compact = new QWidget;
    compact->setFixedSize(100, 20);
    views::OverviewFitRow row(full, compact);
    row.show();
    // The minimum width is that of the compact widget, the narrowest alternative.
    EXPECT_EQ(row.minimumSizeHint().width(), 100);
    // Full shows only from its own 300 pixels up; 299 and 120 fall back to compact.
    for (const auto &[width, showsFull] : {std::pair{299, false}, {300, true}, {120, false}}) {
        row.resize(width, 20);
        QCoreApplication::processEvents();
        EXPECT_EQ(row.showsFull(), showsFull) << width << " got " << row.width();
    }
}

TEST_F(OverviewTabTest, KeepsTheReadingPlaceWhenItsCharactersDataChanges)
{
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    tab.resize(800, 420);
    tab.show();
    settle();
    auto *scroll = tab.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    QWidget *page = scroll->widget();
    QScrollBar *bar = scroll->verticalScrollBar();
    // The page must overflow the view by more than 200 pixels for that scroll position to exist.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    // The spy starts after scrolling, so it counts only moves caused by the data change.
    QSignalSpy moves(bar, &QScrollBar::valueChanged);

    records::EVECharacterInfo info = state->charInfo.of(2112000001);
    info.shipTypeName = QStringLiteral("Revelation");
    // Only the shown character's ship changes, which makes the page redraw its parts.
    state->charInfo.setAt(2112000001, info);
    settle();
    EXPECT_TRUE(labelTexts(tab).contains(QStringLiteral("Revelation"))) << "the change shows";
    EXPECT_EQ(scroll->widget(), page) << "the parts are redrawn in the page that stays";
    EXPECT_EQ(bar->value(), 200);
    EXPECT_EQ(moves.count(), 0) << "the reading place never jumped";
}

// Another character's loads and data are not this page's: it keeps its parts.
TEST_F(OverviewTabTest, AnotherCharactersFlagsAndDataLeaveThePageAlone)
{
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    tab.resize(800, 420);
    tab.show();
    settle();
    const qint64 other = state->characters.get().at(1).id;
    const struct {
        const char *why;
        std::function<void()> change;
    } changes[] = {
        {"its assets start loading", [&] { state->isLoadingAssets.setAt(other, true); }},
        {"its assets stop loading", [&] { state->isLoadingAssets.setAt(other, false); }},
        {"its information starts loading", [&] { state->isLoadingInfo.setAt(other, true); }},
        {"its skills start loading", [&] { state->isLoadingSkills.setAt(other, true); }},
        {"its assets change", [&] { state->assets.setAt(other, std::vector<records::EVEAsset>(1)); }},
        {"its mining changes", [&] { state->miningLedger.setAt(other, std::vector<records::EVEMiningEntry>(1)); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.why);
        // A QPointer turns null when its widget is deleted, so a redraw that replaced the name
        // label leaves it null.
        QPointer<QWidget> name = tab.findChild<QWidget *>(QStringLiteral("overviewName"));
        ASSERT_TRUE(name);
        c.change();
        settle();
        EXPECT_TRUE(name) << "the page was drawn again";
    }
}

TEST_F(OverviewTabTest, LoadsMissingInformationAlsoWhenHandedAnotherCharacter)
{
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    int loads = 0;
    // Each change to the loading-info flags is counted, so a started load shows as a nonzero
    // count.
    const common::ChangeListener listener(state->isLoadingInfo, [&] { ++loads; });
    tab.show();
    settle();
    EXPECT_EQ(loads, 0) << "information already loaded: nothing to do";

    tab.setCharacter(state->characters.get().back());
    settle();
    EXPECT_GT(loads, 0) << "the second character has no information yet";
}

TEST_F(OverviewTabTest, RefreshStartsTheCooldown)
{
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    tab.show();
    settle();
    QToolButton *button = tab.refreshControl()->button();
    EXPECT_EQ(button->text(), QStringLiteral("Refresh"));
    button->click();
    settle();
    // The cooldown is sixty seconds, shown as a wait label on a disabled button.
    EXPECT_EQ(button->text(), QStringLiteral("Wait 60s"));
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(OverviewTabTest, TheWaitLabelCountsDownEachSecondAndAClockSetBackEndsIt)
{
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    tab.show();
    settle();
    QToolButton *button = tab.refreshControl()->button();
    auto *countdown = tab.refreshControl()->findChild<QTimer *>(QStringLiteral("refreshCountdown"));
    ASSERT_TRUE(countdown);
    button->click();
    settle();
    EXPECT_EQ(button->text(), QStringLiteral("Wait 60s"));
    EXPECT_TRUE(countdown->isActive());
    EXPECT_LE(countdown->interval(), 1000) << "the label is looked at again each second";

    // Five seconds on the manual clock, then one tick, take the label from 60s to 55s.
    clock->advance(5000);
    fire(countdown);
    EXPECT_EQ(button->text(), QStringLiteral("Wait 55s"));
    EXPECT_TRUE(countdown->isActive());

    // The clock set back an hour: the stamp lies in the future.
    clock->advance(-3600 * 1000);
    // A start stamp later than now ends the cooldown at once: the button is enabled again and the
    // timer stops.
    fire(countdown);
    EXPECT_EQ(button->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(countdown->isActive());
}

TEST_F(OverviewTabTest, CloneJumpCountdownReadsTheApplicationsClock)
{
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    tab.resize(1100, 900);
    tab.show();
    settle();
    // Finds the countdown by its text prefix, since the label has no object name.
    const auto countdownLabel = [&]() -> QLabel * {
        for (auto *label : tab.findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("Next clone jump available in ")))
                return label;
        return nullptr;
    };
    QLabel *label = countdownLabel();
    ASSERT_TRUE(label);
    // Jumped two hours ago with Infomorph Synchronizing IV: 20 hours in all.
    EXPECT_EQ(label->text(), QStringLiteral("Next clone jump available in 18:00"));
    // Ninety minutes later the 18:00 left becomes 16:30; the label's own timer is fired to read
    // the moved clock.
    clock->advance(90 * 60 * 1000);
    fire(label->findChild<QTimer *>());
    EXPECT_EQ(label->text(), QStringLiteral("Next clone jump available in 16:30"));
}

TEST_F(OverviewTabTest, DailyGoalCountNeverShowsANegativeTarget)
{
    const qint64 id = state->characters.get().front().id;
    // A negative target is set; the page is expected to show it as "/ 0".
    state->dailyGoalProgress.set({{id, {0, -3}}});
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    tab.resize(1100, 900);
    tab.show();
    settle();
    const QStringList texts = labelTexts(tab);
    EXPECT_TRUE(texts.contains(QStringLiteral("/ 0"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("/ -3")));
}

TEST_F(OverviewTabTest, CardsWithoutInformationSpinOnlyWhileItLoads)
{
    // The second character has no records, so its Active Ship and Wealth cards have nothing to
    // show.
    const records::EVECharacter waiting = state->characters.get().back();
    views::OverviewTab tab(*state);
    tab.setCharacter(waiting);
    tab.resize(1100, 900);
    tab.show();
    // The page's own first load fails at once: this character has no sign-in.
    settle();
    // The page's first load must be over before the cards are checked for no spinner.
    ASSERT_FALSE(state->isLoadingInfo.get().value(waiting.id, false));

    // A card shows exactly one spinner while loading and a "-" placeholder otherwise, never both
    // at once.
    const auto check = [&](bool spinning) {
        for (const char *title : {"Active Ship", "Wealth"}) {
            SCOPED_TRACE(title);
            const views::InfoCard *shown = card(tab, QString::fromLatin1(title));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->findChildren<views::BusySpinner *>().size(), spinning ? 1 : 0);
            EXPECT_EQ(labelTexts(*shown).contains(QStringLiteral("-")), !spinning);
        }
    };
    check(false);
    // The flag is set by hand, as a running load would set it, then cleared again.
    state->isLoadingInfo.mutate([&](Flags &flags) { flags.insert(waiting.id, true); });
    settle();
    check(true);
    state->isLoadingInfo.mutate([&](Flags &flags) { flags.insert(waiting.id, false); });
    settle();
    check(false);
}

TEST_F(OverviewTabTest, TheFirstSelectionAsksForNoPortraitOfCharacterZero)
{
    // The whole character view is built, since the first selection passes through it before
    // reaching the overview.
    views::CharacterDetailView detail(*state);
    detail.setCharacter(state->characters.get().front());
    detail.resize(1100, 900);
    detail.show();
    settle();
    // Waiting for the real portrait request first means any earlier request for character 0 is
    // already recorded.
    ASSERT_TRUE(server.waitForRequests(1, QStringLiteral("/characters/2112000001/portrait")));
    for (const auto &request : server.requests())
        EXPECT_FALSE(request.path.startsWith(QStringLiteral("/characters/0/"))) << request.path.toStdString();
}

// Writes the Bio tab, wide and narrow, for review when QUILLMERE_SHOTS names a folder.
TEST_F(OverviewTabTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS not set";
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"))
        .setValue(QStringLiteral("warnNoTrainingClone"), true);
    // The offscreen platform names no icon folders; add the system's so the shots show
    // the installed theme as a desktop session would.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    views::icons::installTheme();
    views::OverviewTab tab(*state);
    tab.setCharacter(state->characters.get().front());
    // Let the portrait and logos arrive first.
    auto &images = views::ImageLoader::of(*state);
    const records::EVECharacter &shown = state->characters.get().front();
    // The first character has a corporation and an alliance, so both optional logo URLs hold
    // values.
    const QList<QUrl> pictures = {shown.portraitURL(), *shown.corporationLogoURL(), *shown.allianceLogoURL()};
    for (const auto &url : pictures)
        (void)images.image(url);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::ranges::none_of(pictures, [&](const QUrl &u) {
            return images.state(u) == views::ImageLoader::State::Loading;
        });
    }));
    const struct {
        const char *name;
        QSize size;
    } shots[] = {{"overview-wide.png", {1060, 980}}, {"overview-narrow.png", {560, 1500}}};
    tab.show();
    for (const auto &shot : shots) {
        tab.resize(shot.size);
        settle();
        // Open the clone list so it shows too.
        if (auto *disclosure = tab.findChild<QToolButton *>(QStringLiteral("jumpCloneDisclosure"));
            disclosure && !disclosure->isChecked())
            disclosure->click();
        settle();
        EXPECT_TRUE(tab.grab().save(QDir(folder).filePath(QString::fromLatin1(shot.name))));
    }

    // A character whose first loads are still running.
    const records::EVECharacter &waiting = state->characters.get().back();
    // The same page switches to the bare character, and its loading flags are set by hand to
    // capture the loading look.
    tab.setCharacter(waiting);
    settle();
    state->isLoadingEvermarks.mutate([&](Flags &flags) { flags.insert(waiting.id, true); });
    state->isLoadingInfo.mutate([&](Flags &flags) { flags.insert(waiting.id, true); });
    tab.resize(820, 760);
    settle();
    EXPECT_TRUE(tab.grab().save(QDir(folder).filePath(QStringLiteral("overview-loading.png"))));
}

} // namespace overview_tab_test
