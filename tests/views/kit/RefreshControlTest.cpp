/*
 * Tests RefreshControl, which shows a refresh button, a spinner and a wait label over
 * app::AppState, inside a started sync fixture with a fake server and a manual clock. The pure
 * refreshButtonState mapping is checked first. The control tests then drive loads, cooldowns and
 * the API throttle by clicking, setting loading flags and advancing the clock, and read back
 * button text, enablement and label visibility. The control redraws on later event-loop turns, so
 * most checks poll with waitUntil. fireHeldRefresh fires the app's held-refresh timer directly
 * instead of waiting real time.
 */
#include "views/kit/RefreshControl.h"

#include <memory>

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/ESIService.h"
#include "esi/ESIThrottle.h"
#include "platform/Clock.h"
#include "support/FakeServer.h"
#include "sync/SyncFixture.h"
#include "views/kit/CardView.h"
#include "views/kit/ScreenParts.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace refresh_control_test {

constexpr qint64 Me = synctest::CharacterID;

// Loading wins and yields only the spinner, even with 30 seconds left; otherwise `can` offers an
// enabled Refresh, and a wait shows "Wait Ns" disabled, e.g. 60 gives "Wait 60s".
TEST(RefreshButtonState, SpinnerRefreshOrWait)
{
    const struct {
        bool loading;
        bool can;
        qint64 seconds;
        views::RefreshButtonState state;
    } cases[] = {
        {true, true, 0, {true, {}, false}},
        {true, false, 30, {true, {}, false}},
        {false, true, 0, {false, QStringLiteral("Refresh"), true}},
        {false, false, 60, {false, QStringLiteral("Wait 60s"), false}},
        {false, false, 1, {false, QStringLiteral("Wait 1s"), false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(views::refreshButtonState(c.loading, c.can, c.seconds), c.state);
}

using RefreshControlTest = synctest::StartedSyncTest;

TEST_F(RefreshControlTest, ReadsRefreshAgainWhenTheCooldownEndsWithNothingElseChanging)
{
    // With the load ending at once, nothing but the manual clock changes afterwards, so the
    // control must notice the cooldown's end by itself.
    state->isDemoMode.set(true); // the load returns at once
    int loads = 0;
    // The predicate treats a character missing from the loading map as not loading; the loader
    // counts each call.
    views::RefreshControl control(
        *state, QStringLiteral("orders"), [](const app::AppState &s, qint64 id) { return s.isLoadingMarketOrders.get().value(id, false); },
        [&loads](app::AppState &s, records::EVECharacter c) {
            ++loads;
            return s.loadMarketOrders(std::move(c));
        });
    control.setCharacter(me);
    EXPECT_EQ(control.button()->text(), QStringLiteral("Refresh"));
    control.button()->click();
    EXPECT_EQ(loads, 1);
    // The click starts a 60-second cooldown; polled because the button redraws on a later turn.
    ASSERT_TRUE(synctest::waitUntil([&] { return control.button()->text() == QStringLiteral("Wait 60s"); }));
    EXPECT_FALSE(control.button()->isEnabled());

    // Only the clock moves: the control looks again by itself once the cooldown ends.
    auto &clock = const_cast<platform::ManualClock &>(dynamic_cast<const platform::ManualClock &>(state->clock()));
    // The fixture's clock is a ManualClock reached through a const reference, and the casts let
    // the test move it; 60,000 ms is exactly the cooldown.
    clock.advance(60'000);
    ASSERT_TRUE(synctest::waitUntil([&] { return control.button()->text() == QStringLiteral("Refresh"); }));
    EXPECT_TRUE(control.button()->isEnabled());
}

// Checks that the button stays wide enough for its text while a countdown begins in the spinner's
// place, both before and after the window's layout runs.
TEST_F(RefreshControlTest, TheCountdownFitsWhenALoadEndsWhileTheSpinnerIsShown)
{
    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    // Parented to screen, which deletes it; the raw pointer is never freed here.
    views::RefreshControl *control = new views::RefreshControl(
        *state, QStringLiteral("orders"), [](const app::AppState &s, qint64 id) { return s.isLoadingMarketOrders.flag(id); },
        [](app::AppState &s, records::EVECharacter c) { return s.loadMarketOrders(std::move(c)); }, &screen);
    layout->addLayout(views::toolbarRow(control));
    layout->addStretch(1);
    screen.resize(600, 200);
    screen.show();
    // The button must be shown, no narrower than its size hint, and wider than its text's advance,
    // so a label longer than the button fails.
    const auto fits = [control] {
        QToolButton *button = control->button();
        return button->isVisibleTo(control) && button->width() >= button->sizeHint().width()
               && button->fontMetrics().horizontalAdvance(button->text()) < button->width();
    };

    // A refresh of everything: the spinner stands in the button's place while it loads.
    state->isLoadingMarketOrders.set({{me.id, true}});
    // Setting the character makes the control read the loading flag, which puts the spinner up.
    control->setCharacter(me);
    QCoreApplication::processEvents();
    ASSERT_TRUE(control->spinner()->isVisibleTo(control));
    // Records the manual refresh to start me's cooldown, then clears the loading flag so the
    // countdown replaces the spinner.
    state->recordManualRefresh(me);
    state->isLoadingMarketOrders.set({});
    // The control draws the countdown at once, before any layout of the window runs.
    control->setCharacter(me);
    ASSERT_EQ(control->button()->text(), QStringLiteral("Wait 60s"));
    EXPECT_TRUE(fits()) << control->button()->width() << " px for " << control->button()->sizeHint().width();
    // Runs pending layout, after which the fit must still hold.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fits());

    // Each second of the countdown, and the refresh offered at its end, fit as well.
    for (const int step : {1, 10, 40}) {
        // Steps of 1, 10 and 40 seconds leave 59, 49 and 9 seconds, texts of different widths.
        clock->advance(step * 1000);
        control->setCharacter(me);
        EXPECT_TRUE(fits()) << control->button()->text().toStdString();
    }
    // Brings the total to 61 seconds, past the 60-second cooldown, so Refresh returns.
    clock->advance(10'000);
    control->setCharacter(me);
    EXPECT_EQ(control->button()->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(fits());
}

// Ends the API's wait as its timer would, once the clock has passed it.
void fireHeldRefresh(app::AppState &state)
{
    // Found by object name among AppState's children; an ASSERT failing here returns only from
    // this helper, while the test is still marked failed.
    auto *timer = state.findChild<QTimer *>(QStringLiteral("heldRefreshTimer"));
    ASSERT_TRUE(timer);
    ASSERT_TRUE(timer->isActive());
    // Emits timeout synchronously through the meta-object, so connected slots run before this
    // returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

// A press while the throttle blocks sends nothing and says when the refresh will run. The same
// wait shows after the control is rebuilt, and the refresh runs once when the timer fires after
// the wait. A skills control beside it stays free.
TEST_F(RefreshControlTest, APressDuringTheApiWaitSaysUntilWhenAndRunsWhenTheWaitEnds)
{
    if (state->characters.get().empty())
        state->characters.set({me});
    int loads = 0;
    // Makes a fresh control sharing the loads counter, standing in for a tab being rebuilt.
    const auto ordersControl = [&loads, this] {
        return std::make_unique<views::RefreshControl>(
            *state, QStringLiteral("orders"), [](const app::AppState &s, qint64 id) { return s.isLoadingMarketOrders.flag(id); },
            [&loads](app::AppState &s, records::EVECharacter c) {
                ++loads;
                return s.loadMarketOrders(std::move(c));
            });
    };
    auto control = ordersControl();
    control->setCharacter(me);
    views::RefreshControl skills(
        *state, QStringLiteral("skills"), [](const app::AppState &s, qint64 id) { return s.isLoadingSkills.flag(id); },
        [](app::AppState &s, records::EVECharacter c) { return s.loadSkills(std::move(c)); });
    skills.setCharacter(me);

    // The test expects the block to end 900 seconds after the manual clock's now, the instant
    // stored in `end`.
    state->esi().throttle().block(900);
    const QDateTime end = clock->now().addSecs(900);
    // Clears earlier requests so the counts below see only this press.
    server.clearLog();
    control->button()->click();
    QCoreApplication::processEvents();

    EXPECT_EQ(loads, 0);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(state->lastManualRefresh.get().isEmpty()) << "nothing was sent, so no cooldown runs";
    // The expected text uses the running locale's long time format of the local end time, so it
    // matches whatever locale the test runs under.
    const QString said = QStringLiteral("The game's API asked to wait until %1. The refresh runs then.")
                             .arg(QLocale().toString(end.toLocalTime().time(), QLocale::LongFormat));
    EXPECT_TRUE(synctest::waitUntil([&] { return control->waitLabel()->isVisibleTo(control.get()); }));
    EXPECT_EQ(control->waitLabel()->text(), said);
    EXPECT_EQ(control->waitLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(control->button()->isEnabled()) << "the refresh already waits";
    EXPECT_FALSE(skills.waitLabel()->isVisibleTo(&skills)) << "only the refresh asked for waits";
    EXPECT_TRUE(skills.button()->isEnabled());

    // The tab goes away and comes back: the refresh still waits, and says so.
    control = ordersControl();
    control->setCharacter(me);
    EXPECT_EQ(control->waitLabel()->text(), said);
    EXPECT_FALSE(control->button()->isEnabled());

    // Looked at before the wait's end, it waits on.
    fireHeldRefresh(*state);
    // The clock is still before `end`, so firing the timer must not run the held refresh.
    EXPECT_EQ(loads, 0);

    // Moves the clock exactly to `end`, 900 seconds on.
    clock->advance(900'000);
    fireHeldRefresh(*state);
    EXPECT_EQ(loads, 1) << "the refresh that was asked for runs once";
    // Waits for the load started by the timer to finish before checking requests and state.
    ASSERT_TRUE(synctest::waitUntil([&] { return !state->isLoadingMarketOrders.flag(me.id); }));
    EXPECT_GT(server.requestCount(), 0);
    EXPECT_EQ(state->lastManualRefresh.get().value(me.id), clock->now()) << "the cooldown starts when it is sent";
    EXPECT_FALSE(state->refreshHeldUntil.get());
    ASSERT_TRUE(synctest::waitUntil([&] { return !control->waitLabel()->isVisibleTo(control.get()); }));
    // The control redraws on a later turn after the load ends: wait for the countdown.
    ASSERT_TRUE(synctest::waitUntil([&] { return control->button()->text() == QStringLiteral("Wait 60s"); }));
}

// A 429 from the skills route sets a hold on refresh; the held load then runs again exactly once
// when the wait ends.
TEST_F(RefreshControlTest, ARefreshWhoseLoadTheApiRefusesRunsAgainOnceWhenTheWaitEnds)
{
    if (state->characters.get().empty())
        state->characters.set({me});
    const QString skillsRoute = route(QStringLiteral("skills/"));
    // A Retry-After of 1e308 still leads to a hold ending 900 seconds on, as the check on `end`
    // shows.
    server.get(skillsRoute, testsupport::FakeResponse::json("{}", 429).withRetryAfter(QByteArray("1e308")));
    views::RefreshControl control(
        *state, QStringLiteral("skills"), [](const app::AppState &s, qint64 id) { return s.isLoadingSkills.flag(id); },
        [](app::AppState &s, records::EVECharacter c) { return s.loadSkills(std::move(c)); });
    control.setCharacter(me);
    control.button()->click();
    // Waits until the refused load has finished and the hold is recorded.
    ASSERT_TRUE(synctest::waitUntil([&] { return !state->isLoadingSkills.flag(me.id) && state->refreshHeldUntil.get(); }));

    const QDateTime end = clock->now().addSecs(900);
    EXPECT_EQ(state->refreshHeldUntil.get(), std::optional<QDateTime>(end));
    // The control redraws on a later turn of the event loop.
    EXPECT_TRUE(synctest::waitUntil([&] { return control.waitLabel()->isVisibleTo(&control); }))
        << "the refresh the API refused says it waits";
    EXPECT_EQ(control.waitLabel()->text(), QStringLiteral("The game's API asked to wait until %1. The refresh runs then.")
                                               .arg(QLocale().toString(end.toLocalTime().time(), QLocale::LongFormat)));
    EXPECT_FALSE(control.button()->isEnabled());

    // The route answers again, and the wait ends: the refresh runs once more.
    server.clearRoutes();
    server.clearLog();
    clock->advance(900'000);
    fireHeldRefresh(*state);
    ASSERT_TRUE(synctest::waitUntil([&] { return !server.requestsTo(skillsRoute).empty() && !state->isLoadingSkills.flag(me.id); }));
    // Exactly one request: the held refresh runs once, not once per press or per timer tick.
    EXPECT_EQ(server.requestsTo(skillsRoute).size(), 1u);
    EXPECT_FALSE(state->refreshHeldUntil.get());
    EXPECT_TRUE(synctest::waitUntil([&] { return !control.waitLabel()->isVisibleTo(&control); }));
}

} // namespace refresh_control_test
