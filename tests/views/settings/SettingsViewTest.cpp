/*
 * Tests the settings window and the pure helpers beneath it. capitalPriceCommit decides whether a
 * typed capital-ship price is stored, kept or removed, and capitalPriceText writes a price back as
 * text; both are checked in several locales. generalTabHeight sets the General tab's height from
 * two flags. The three tabs are driven through their named child widgets. Before each test the
 * fixture clears stored settings and the data folder and points every host at a dead local port.
 * start() builds the AppState only when a test calls it, so a test can store settings first for
 * the state and view to read; TearDown destroys the state and clears settings again.
 */
#include "views/settings/SettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "app/DemoData.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "staticdata/SDEService.h"
#include "views/settings/CapitalPricesTab.h"
#include "views/settings/GeneralSettingsTab.h"
#include "views/settings/SettingsChoices.h"

using namespace views::settings;

namespace {

// The same organization and application names the application uses, so the tests read and write
// the settings the views use.
QSettings stored()
{
    return QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
}

class SettingsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings = stored();
        settings.clear();
        // Nothing here may reach the real services.
        for (const char *key : {"apiHost", "loginHost", "priceHost", "killboardHost", "staticDataHost", "imageHost"})
            settings.setValue(QLatin1String(key), QStringLiteral("http://127.0.0.1:9"));
        // Synced so the values are written before any AppState is built to read them.
        settings.sync();
        QDir(platform::appDataDir()).removeRecursively();
    }

    void TearDown() override
    {
        // The state is destroyed before the settings are cleared, so nothing it writes on the way
        // out is left behind.
        state.reset();
        stored().clear();
    }

    // Each call builds a new state and replaces the previous one. The returned reference holds
    // until the next call or TearDown.
    app::AppState &start()
    {
        app::AppEnvironment environment;
        environment.clock = std::make_shared<platform::SystemClock>();
        environment.keychain = std::make_unique<platform::MemoryKeychain>();
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = QStringLiteral("test.settings");
        state = std::make_unique<app::AppState>(std::move(environment));
        return *state;
    }

    // Looks a child up by object name and records a failure naming it when none is found, but
    // still returns the null pointer.
    template<typename T>
    static T *child(QWidget *parent, const char *name)
    {
        T *found = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    std::unique_ptr<app::AppState> state;
};


// Store carries a value, Keep leaves the stored price in place, and Remove deletes it. Grouping
// commas and spaces are accepted, and so is "ISK" once at the end in any letter case. Suffixes,
// signs, exponents, zero and non-ASCII digits are kept out. Blank input, including tab and
// no-break space, removes the price, but a lone newline keeps it. Values round to cents:
// "1234.567" stores 1234.57, "0.006" stores 0.01, and "0.001" rounds to 0 and is kept out like
// "0".
TEST(CapitalPriceCommit, TypedTextsInAnEnglishLocale)
{
    using Kind = CapitalPriceCommit::Kind;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        const char *typed;
        Kind kind;
        double value;
    } cases[] = {
        {"1,500,000,000", Kind::Store, 1.5e9},
        {"1 500 000 000 ISK", Kind::Store, 1.5e9},
        {"750.55", Kind::Store, 750.55},
        {".5", Kind::Store, 0.5},
        {"5.", Kind::Store, 5},
        {"1.5B", Kind::Keep, 0},
        {"750M", Kind::Keep, 0},
        {"-100", Kind::Keep, 0},
        {"−100", Kind::Keep, 0},
        {"1e9", Kind::Keep, 0},
        {"1 500 000 000 isk", Kind::Store, 1.5e9},
        {"0", Kind::Keep, 0},
        {"0.00", Kind::Keep, 0},
        {"abc", Kind::Keep, 0},
        {"1.2.3", Kind::Keep, 0},
        {".", Kind::Keep, 0},
        {"\u0663", Kind::Keep, 0}, // a numeric character that is not an ASCII digit
        {"", Kind::Remove, 0},
        {"   ", Kind::Remove, 0},
        {" \t\u00a0", Kind::Remove, 0},
        {"\n", Kind::Keep, 0},
        // Only digits, grouping, spaces, one point and the unit: every other symbol
        // would join digits it separates, or drop a sign.
        {"1/2", Kind::Keep, 0},
        {"10^9", Kind::Keep, 0},
        {"2×10", Kind::Keep, 0},
        {"10⁹", Kind::Keep, 0},
        {"½", Kind::Keep, 0},
        {"\u207B100", Kind::Keep, 0},
        {"\u2796100", Kind::Keep, 0},
        {"\u02D7100", Kind::Keep, 0},
        {"+100", Kind::Keep, 0},
        {"100%", Kind::Keep, 0},
        {"1'000", Kind::Keep, 0},
        {"ISK 100", Kind::Keep, 0},
        {"100 ISK ISK", Kind::Keep, 0},
        {"(100)", Kind::Keep, 0},
        {"1,000.5 ISK ", Kind::Store, 1000.5},
        {"1\u00a0000\t000", Kind::Store, 1e6},
        {"1.500,5", Kind::Keep, 0},
        // The field shows cents: a price is stored as it will show.
        {"1234.567", Kind::Store, 1234.57},
        {"0.006", Kind::Store, 0.01},
        {"0.001", Kind::Keep, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const CapitalPriceCommit result = capitalPriceCommit(QString::fromUtf8(c.typed), english);
        EXPECT_EQ(result.kind, c.kind);
        // A value is checked only for Store, since Keep and Remove carry none.
        if (c.kind == Kind::Store) {
            EXPECT_DOUBLE_EQ(result.value, c.value);
        }
    }
}

TEST(CapitalPriceCommit, ShownPricesCommitBackUnchangedInTheirLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(capitalPriceText(75e9, english), QStringLiteral("75,000,000,000"));
    EXPECT_EQ(capitalPriceText(750.55, german), QStringLiteral("750,55"));
    // A price of zero shows as empty text, the same text that removes a price.
    EXPECT_EQ(capitalPriceText(0, english), QString());
    // Also in locales that write their own digits, or group with a narrow no-break space.
    QList<QLocale> locales{english, german};
    // Qt falls back to another locale for a name it does not know, so the name is checked to make
    // sure each locale really is the one meant.
    for (const char *name : {"ar_EG", "fa_IR", "bn_BD", "mr_IN", "ne_NP", "my_MM", "fr_FR", "fr_CH"}) {
        locales << QLocale(QString::fromLatin1(name));
        ASSERT_EQ(locales.back().name(), QString::fromLatin1(name)) << "a locale Qt knows";
    }
    for (const QLocale &locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_EQ(capitalPriceText(1500.0, locale), locale.toString(1500.0, 'f', 0)) << "a whole price shows no fraction";
        // The shown text alone, with the unit after a space, and after the locale's own
        // group separator where that is a space.
        QStringList endings{QString(), QStringLiteral(" ISK")};
        // Where the group separator is a single space character, such as a narrow no-break space,
        // "ISK" is also tried right after that character.
        if (const QString group = locale.groupSeparator(); group.size() == 1 && group.front().category() == QChar::Separator_Space)
            endings << group + QStringLiteral("ISK");
        // These prices cover a half, two decimals, a whole number and a large whole number. Each
        // must come back exactly from its own shown text.
        for (const double price : {750.55, 1500.0, 1500000.5, 75e9, 0.5})
            for (const QString &ending : endings) {
                const QString shown = capitalPriceText(price, locale) + ending;
                SCOPED_TRACE(shown.toStdString());
                const CapitalPriceCommit again = capitalPriceCommit(shown, locale);
                EXPECT_EQ(again.kind, CapitalPriceCommit::Kind::Store);
                EXPECT_DOUBLE_EQ(again.value, price);
            }
    }
    // The locale's separators and no others: a German point groups, its comma is the
    // decimal separator and may stand once.
    EXPECT_DOUBLE_EQ(capitalPriceCommit(QStringLiteral("1.500.000,5"), german).value, 1500000.5);
    EXPECT_EQ(capitalPriceCommit(QStringLiteral("1,5,5"), german).kind, CapitalPriceCommit::Kind::Keep);
    EXPECT_EQ(capitalPriceCommit(QStringLiteral("1,500.5"), german).kind, CapitalPriceCommit::Kind::Keep);
    EXPECT_EQ(capitalPriceCommit(QStringLiteral("1/2"), german).kind, CapitalPriceCommit::Kind::Keep);
    // Four hundred nines overflow a double, so the text is kept out, not stored.
    EXPECT_EQ(capitalPriceCommit(QString(400, QLatin1Char('9')), english).kind, CapitalPriceCommit::Kind::Keep)
        << "a number too large for a double is no price";
}

TEST(GeneralSettings, HeightFollowsTheDownloadAndTheSource)
{
    // The base height is 470. The first flag adds 20 and the second adds 120, so both together
    // give 610 (470 + 20 + 120).
    EXPECT_EQ(generalTabHeight(false, false), 470);
    EXPECT_EQ(generalTabHeight(true, false), 490);
    EXPECT_EQ(generalTabHeight(false, true), 590);
    EXPECT_EQ(generalTabHeight(true, true), 610);
    EXPECT_EQ(fuzzworkLastUpdatedText(std::nullopt), QStringLiteral("Not yet downloaded"));
    EXPECT_EQ(fuzzworkLastUpdatedText(QStringLiteral("2026-05-01")), QStringLiteral("Last updated 2026-05-01"));
    // With empty text, the updating line has no detail after it.
    EXPECT_EQ(fuzzworkUpdatingText(QString()), QStringLiteral("Updating…"));
}

TEST_F(SettingsViewTest, TabsAndDefaultsOfTheGeneralTab)
{
    SettingsView view(start());
    ASSERT_EQ(view.count(), 3);
    EXPECT_EQ(view.tabText(0), QStringLiteral("General"));
    EXPECT_EQ(view.tabText(1), QStringLiteral("Capital Prices"));
    EXPECT_EQ(view.tabText(2), QStringLiteral("Global Stats"));
    // 460 by 470 is the General tab with both flags off.
    EXPECT_EQ(view.currentTabSize(), QSize(460, 470));

    EXPECT_EQ(child<QComboBox>(&view, "auto-refresh")->currentText(), QStringLiteral("Every hour"));
    EXPECT_EQ(child<QComboBox>(&view, "character-order")->currentText(), QStringLiteral("Alphabetical"));
    EXPECT_EQ(child<QComboBox>(&view, "price-source")->currentText(), QStringLiteral("ESI (CCP)"));
    EXPECT_FALSE(child<QCheckBox>(&view, "demo-mode")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&view, "warn-training-clone")->isChecked());
    EXPECT_FALSE(state->isDemoMode.get()) << "opening the window switches nothing";

    // Each tab has its own size, 480 for Capital Prices and 420 for Global Stats, yet the window's
    // height must stay the same.
    const int height = view.height();
    view.setCurrentIndex(1);
    EXPECT_EQ(view.currentTabSize(), QSize(460, 480));
    EXPECT_EQ(view.height(), height) << "switching tabs keeps the window's height";
    view.setCurrentIndex(2);
    EXPECT_EQ(view.currentTabSize(), QSize(460, 420));
    EXPECT_EQ(view.height(), height);
    view.setCurrentIndex(0);
    EXPECT_EQ(view.height(), height);
}

TEST_F(SettingsViewTest, PickersStoreTheirValuesAndUnknownStoredValuesSelectNothing)
{
    // A stored value that differs only in letter case matches no choice, so the picker selects
    // nothing. The stored form is camel case, as in "highestWallet" below.
    stored().setValue(QStringLiteral("characterSortOrder"), QStringLiteral("HighestSP"));
    SettingsView view(start());
    QComboBox *order = child<QComboBox>(&view, "character-order");
    EXPECT_EQ(order->currentIndex(), -1) << "letter case matters";

    QComboBox *interval = child<QComboBox>(&view, "auto-refresh");
    interval->setCurrentIndex(0);
    // activated is emitted by hand because setCurrentIndex does not emit it. Index 0 stores 0
    // minutes and index 4 stores 120.
    emit interval->activated(0);
    EXPECT_EQ(stored().value(QStringLiteral("autoRefreshIntervalMinutes")).toInt(), 0);
    interval->setCurrentIndex(4);
    emit interval->activated(4);
    EXPECT_EQ(stored().value(QStringLiteral("autoRefreshIntervalMinutes")).toInt(), 120);
    order->setCurrentIndex(2);
    emit order->activated(2);
    EXPECT_EQ(stored().value(QStringLiteral("characterSortOrder")).toString(), QStringLiteral("highestWallet"));
    child<QCheckBox>(&view, "warn-training-clone")->click();
    EXPECT_TRUE(stored().value(QStringLiteral("warnNoTrainingClone")).toBool());
}

TEST_F(SettingsViewTest, DemoToggleSwitchesTheModeAndFuzzworkKeepsTheSampleMiningPrices)
{
    SettingsView view(start());
    child<QCheckBox>(&view, "demo-mode")->click();
    EXPECT_TRUE(stored().value(QStringLiteral("demoMode")).toBool());
    EXPECT_TRUE(state->isDemoMode.get());
    // Switching demo mode on fills in the two demo characters.
    EXPECT_EQ(state->characters.get().size(), 2u);

    QComboBox *source = child<QComboBox>(&view, "price-source");
    source->setCurrentIndex(1);
    emit source->activated(1);
    EXPECT_EQ(stored().value(QStringLiteral("priceSource")).toString(), QStringLiteral("fuzzwork"));
    // The fuzzwork source gives the height generalTabHeight(false, true).
    EXPECT_EQ(view.currentTabSize(), QSize(460, 590));
    QCoreApplication::processEvents();
    // Events are pumped first, so a price load started by the switch would already have replaced
    // the demo prices.
    EXPECT_EQ(state->miningMarketPrices.get(), app::demo::demoPrices()) << "demo mode loads no prices to replace them";
    bool notYet = false;
    for (const QLabel *label : view.findChildren<QLabel *>())
        notYet = notYet || label->text() == QStringLiteral("Not yet downloaded");
    EXPECT_TRUE(notYet);
}

TEST_F(SettingsViewTest, DecliningTheReDownloadLeavesTheStaticDataAlone)
{
    SettingsView view(start());
    int asked = 0;
    // The stub counts the question and never calls the continuation it is given, so a declined
    // answer must start no download.
    view.generalTab()->setRedownloadPrompt([&asked](QWidget *, const std::function<void()> &) { ++asked; });
    child<QPushButton>(&view, "redownload")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(state->sde().isDownloading());
}

// The question before a re-download is opened, not run: the click returns with the
// question on screen, and its answer comes later through the window's own event loop.
TEST_F(SettingsViewTest, TheReDownloadQuestionIsAnsweredAfterTheClickReturns)
{
    SettingsView view(start());
    view.show();
    child<QPushButton>(&view, "redownload")->click();
    // The question is a message box the window owns, still open after the click returns.
    auto *box = view.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(state->sde().isDownloading()) << "nothing before the answer";
    QAbstractButton *cancel = nullptr;
    // Cancel is found by its reject role rather than by its text.
    for (QAbstractButton *button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::RejectRole)
            cancel = button;
    ASSERT_TRUE(cancel);
    cancel->click();
    EXPECT_FALSE(state->sde().isDownloading());
}

TEST_F(SettingsViewTest, CapitalPriceRowsStoreRemoveAndShowPrices)
{
    // Stored before the state and view are built, so the Nyx row starts with this price.
    stored().setValue(QStringLiteral("customCapitalPrice_Nyx"), 75e9);
    SettingsView view(start());
    view.setCurrentIndex(1);
    view.show();
    auto *tab = view.findChild<CapitalPricesTab *>();
    ASSERT_TRUE(tab);
    // Fourteen rows: Avatar is first and Nyx is at index 9.
    ASSERT_EQ(tab->rows().size(), 14u);
    CapitalPriceRow *avatar = tab->rows().front();
    EXPECT_EQ(avatar->shipName(), QStringLiteral("Avatar"));
    EXPECT_EQ(avatar->field()->placeholderText(), QStringLiteral("ESI default"));
    CapitalPriceRow *nyx = tab->rows().at(9);
    // The stored whole price shows in the default locale with no fraction.
    EXPECT_EQ(nyx->field()->text(), QLocale().toString(75e9, 'f', 0));

    avatar->field()->setText(QStringLiteral("1 500 000 000 ISK"));
    avatar->commit();
    EXPECT_DOUBLE_EQ(stored().value(QStringLiteral("customCapitalPrice_Avatar")).toDouble(), 1.5e9);
    // Text that is no price leaves the stored 1.5e9 in place, and blank text then removes the key.
    avatar->field()->setText(QStringLiteral("abc"));
    avatar->commit();
    EXPECT_DOUBLE_EQ(stored().value(QStringLiteral("customCapitalPrice_Avatar")).toDouble(), 1.5e9);
    avatar->field()->setText(QStringLiteral("  "));
    avatar->commit();
    EXPECT_FALSE(stored().contains(QStringLiteral("customCapitalPrice_Avatar")));
}

// Through the row itself: what a commit stores, what the field shows afterwards and
// whether it is marked, with a price stored before each case, in two locales.
TEST_F(SettingsViewTest, CapitalPriceRowRefusesTextsThatAreNotAPrice)
{
    // The current default locale is saved, because the loop changes it and the end of the test
    // puts it back.
    const QLocale previous;
    const struct {
        const char *typed;
        std::optional<double> stored; // nothing: the price was removed
        bool refused;
    } cases[] = {
        {"1.5B", 2e9, true},
        {"750M", 2e9, true},
        {"-100", 2e9, true},
        {"1 500 000 000 ISK", 1.5e9, false},
        {"abc", 2e9, true},
        {"", std::nullopt, false},
    };
    SettingsView view(start());
    view.setCurrentIndex(1);
    view.show();
    CapitalPriceRow *avatar = view.findChild<CapitalPricesTab *>()->rows().front();
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const auto &c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + " " + c.typed);
            // 2e9 is stored before every case. A refused text keeps that price and the field shows
            // it again; blank text removes the price and leaves the field empty.
            stored().setValue(QStringLiteral("customCapitalPrice_Avatar"), 2e9);
            avatar->field()->setText(QString::fromUtf8(c.typed));
            avatar->commit();
            const QVariant value = stored().value(QStringLiteral("customCapitalPrice_Avatar"));
            EXPECT_EQ(value.isValid(), c.stored.has_value());
            if (c.stored) {
                EXPECT_DOUBLE_EQ(value.toDouble(), *c.stored);
            }
            EXPECT_EQ(avatar->field()->text(), c.stored ? locale.toString(*c.stored, 'f', 0) : QString())
                << "the field shows the stored price";
            EXPECT_EQ(avatar->refused(), c.refused);
            // The tooltip is set exactly when the row is marked as refused.
            EXPECT_EQ(avatar->field()->toolTip().isEmpty(), !c.refused);
        }
    }
    QLocale::setDefault(previous);
    avatar->field()->setText(QStringLiteral("x"));
    avatar->commit();
    ASSERT_TRUE(avatar->refused());
    // Any keystroke in the field clears the refused mark.
    QTest::keyClick(avatar->field(), Qt::Key_1);
    EXPECT_FALSE(avatar->refused()) << "an edit clears the mark";
}

// A typed price is stored as the field shows it, in cents, when it is entered: leaving
// the field again untouched stores the same price and marks nothing, in two locales.
TEST_F(SettingsViewTest, CapitalPriceRowStoresWhatItShows)
{
    const QLocale previous;
    const QString key = QStringLiteral("customCapitalPrice_Avatar");
    const struct {
        const char *why;
        const char *typed; // with a point; the locale's decimal separator replaces it
        std::optional<double> stored; // nothing: no price stored
        bool refused;
    } cases[] = {
        {"below a cent it shows as 0 and is refused", "0.001", std::nullopt, true},
        {"three decimals are rounded to the cents shown", "1234.567", 1234.57, false},
        {"a price that rounds up to a cent", "0.006", 0.01, false},
    };
    SettingsView view(start());
    view.setCurrentIndex(1);
    view.show();
    CapitalPriceRow *avatar = view.findChild<CapitalPricesTab *>()->rows().front();
    QLineEdit *field = avatar->field();
    // Sends a focus-out straight to the field, which the row handles like a commit, without moving
    // real keyboard focus.
    const auto leave = [field] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &out);
    };
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const auto &c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + " " + c.why);
            stored().remove(key);
            // In German, "1234.567" becomes "1234,567", so each case is typed the way that locale
            // writes it.
            field->setText(QString::fromUtf8(c.typed).replace(QLatin1Char('.'), locale.decimalPoint()));
            leave();
            const QVariant entered = stored().value(key);
            EXPECT_EQ(entered.isValid(), c.stored.has_value());
            if (c.stored) {
                EXPECT_DOUBLE_EQ(entered.toDouble(), *c.stored);
            }
            EXPECT_EQ(avatar->refused(), c.refused);

            // A second focus-out with nothing edited must neither store again nor mark the row.
            leave();
            EXPECT_EQ(avatar->refused(), c.refused) << "leaving the untouched field again marks nothing new";
            EXPECT_EQ(stored().value(key), entered) << "leaving it untouched changes nothing";
            // Whatever the field shows after the commit must read back as exactly the stored
            // value.
            const CapitalPriceCommit shown = capitalPriceCommit(field->text(), locale);
            if (entered.isValid()) {
                EXPECT_EQ(shown.kind, CapitalPriceCommit::Kind::Store) << field->text().toStdString();
                EXPECT_DOUBLE_EQ(shown.value, entered.toDouble()) << "what is stored is what is shown";
            } else {
                EXPECT_EQ(field->text(), QString()) << "no price, none shown";
            }
        }
    }
    QLocale::setDefault(previous);
}

// A price an older version stored below a cent shows as 0; leaving its field
// untouched neither marks it nor changes what is stored.
TEST_F(SettingsViewTest, AnUntouchedFieldOfAPriceBelowACentStaysAsStored)
{
    const QString key = QStringLiteral("customCapitalPrice_Avatar");
    // A price below a cent is stored directly, as no commit through the field would store it.
    stored().setValue(key, 0.001);
    SettingsView view(start());
    view.setCurrentIndex(1);
    view.show();
    CapitalPriceRow *avatar = view.findChild<CapitalPricesTab *>()->rows().front();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(avatar->field(), &out);
    // The untouched field shows the price as 0, yet leaving it neither refuses it nor overwrites
    // 0.001.
    EXPECT_FALSE(avatar->refused());
    EXPECT_DOUBLE_EQ(stored().value(key).toDouble(), 0.001);
}

// The list of hulls shows a scroll bar while it overflows, and none once it fits.
TEST_F(SettingsViewTest, CapitalPricesScrollOnlyWhenTheListOverflows)
{
    CapitalPricesTab tab(start());
    // At 480 the list of hulls overflows; at 1600 it fits.
    for (const int height : {480, 1600}) {
        SCOPED_TRACE(height);
        tab.resize(460, height);
        tab.show();
        QCoreApplication::processEvents();
        const QScrollBar *bar = tab.findChild<QScrollArea *>()->verticalScrollBar();
        EXPECT_EQ(bar->isVisible(), height == 480);
        // The bar shows only while there is something to scroll to.
        EXPECT_EQ(bar->isVisible(), bar->maximum() > 0);
    }
}

TEST_F(SettingsViewTest, GlobalStatsChoosesCorporations)
{
    app::AppState &appState = start();
    SettingsView view(appState);
    view.setCurrentIndex(2);
    QCheckBox *include = child<QCheckBox>(&view, "include-corporations");
    EXPECT_FALSE(include->isChecked());
    // The list of corporations stays hidden until corporations are included.
    EXPECT_TRUE(child<QWidget>(&view, "corporations")->isHidden());

    include->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored().value(QStringLiteral("includeCorpsInGlobalStats")).toBool());
    EXPECT_FALSE(child<QWidget>(&view, "corporations")->isHidden());
    // A placeholder label stands in while no corporations are known.
    EXPECT_TRUE(view.findChild<QLabel *>(QStringLiteral("no-corporations")));

    records::EVECorporation abc;
    abc.id = 98000010;
    abc.name = QStringLiteral("Alpha Corp");
    abc.ticker = QStringLiteral("ABC");
    // A copy with its own id and ticker, so two rows differ only in those.
    records::EVECorporation def = abc;
    def.id = 98000011;
    def.ticker = QStringLiteral("DEF");
    appState.corporations.set({abc, def});
    QCoreApplication::processEvents();
    bool ticker = false;
    for (const QLabel *label : view.findChildren<QLabel *>())
        ticker = ticker || label->text() == QStringLiteral("[ABC]");
    EXPECT_TRUE(ticker);
    // Checking 98000010, then 98000011, then 98000010 again toggles the first one off, leaving
    // only 98000011 stored.
    child<QCheckBox>(&view, "corporation-98000010")->click();
    QCoreApplication::processEvents();
    child<QCheckBox>(&view, "corporation-98000011")->click();
    QCoreApplication::processEvents();
    child<QCheckBox>(&view, "corporation-98000010")->click();
    QCoreApplication::processEvents();
    const QVariantList ids = stored().value(QStringLiteral("includedGlobalCorpIDs")).toList();
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(ids.front().toLongLong(), 98000011);

    // Leaving corporations out empties the included set the state reports, while the chosen ids
    // stay stored for the next time they are included.
    include->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(appState.includedGlobalCorporations().empty());
    EXPECT_EQ(appState.includedGlobalCorpIDs().size(), 1) << "the choice is kept while corporations are left out";
}

} // namespace
