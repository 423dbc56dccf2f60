#include "views/shell/SidebarListView.h"

#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/ESIService.h"
#include "esi/ESIThrottle.h"
#include "platform/Clock.h"
#include "sync/SyncFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace sidebar_row_refresh_test {

using SidebarRowRefreshTest = synctest::StartedSyncTest;

// The character row's "Refresh" of the sidebar's menu.
QAction *rowRefresh(views::SidebarListView &sidebar, std::unique_ptr<QMenu> &menu)
{
    for (int row = 0; row < 4; ++row) {
        menu.reset(sidebar.contextMenuFor(row, nullptr));
        if (QAction *action = menu ? menu->findChild<QAction *>(QStringLiteral("refreshCharacter")) : nullptr)
            return action;
    }
    return nullptr;
}

TEST_F(SidebarRowRefreshTest, ARowRefreshDuringTheApiWaitSaysUntilWhenAndRunsWhenTheWaitEnds)
{
    if (state->characters.get().empty())
        state->characters.set({me});
    views::SidebarListView sidebar(*state);
    QCoreApplication::processEvents();
    QLabel *held = sidebar.heldRefreshLabel();
    EXPECT_FALSE(held->isVisibleTo(&sidebar));

    state->esi().throttle().block(900);
    const QDateTime end = clock->now().addSecs(900);
    server.clearLog();
    std::unique_ptr<QMenu> menu;
    QAction *refresh = rowRefresh(sidebar, menu);
    ASSERT_TRUE(refresh);
    refresh->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(state->isCharacterBusy(me.id));
    EXPECT_EQ(state->refreshHeldUntil.get(), std::optional<QDateTime>(end));
    EXPECT_TRUE(held->isVisibleTo(&sidebar)) << "the sidebar says the refresh waits";
    EXPECT_EQ(held->text(), QStringLiteral("The game's API asked to wait until %1. The refresh runs then.")
                                .arg(QLocale().toString(end.toLocalTime().time(), QLocale::LongFormat)));
    EXPECT_EQ(held->textFormat(), Qt::PlainText);
    EXPECT_TRUE(sidebar.refreshAllButton()->isEnabled()) << "one row waiting holds back no Refresh All";

    // Asked again meanwhile, it still runs once.
    refresh = rowRefresh(sidebar, menu);
    ASSERT_TRUE(refresh);
    refresh->trigger();

    auto *timer = state->findChild<QTimer *>(QStringLiteral("heldRefreshTimer"));
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    clock->advance(900'000);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    ASSERT_TRUE(synctest::waitUntil([&] { return !state->isCharacterBusy(me.id) && server.requestCount() > 0; }));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/latest/characters/%1/").arg(me.id)).size(), 1u);
    EXPECT_FALSE(state->refreshHeldUntil.get());
    ASSERT_TRUE(synctest::waitUntil([&] { return !held->isVisibleTo(&sidebar); }));
    EXPECT_TRUE(state->lastManualRefresh.get().isEmpty()) << "the row's refresh has no cooldown";
}

// A "Refresh All" the API asked to wait for runs once more when the wait ends. When that
// run meets a wait again it runs no third time, but the sidebar says until when the
// API asked to wait and that the refresh did not finish, until the next one runs.
TEST_F(SidebarRowRefreshTest, ARefreshAllWhoseRerunMeetsAnotherWaitSaysItDidNotFinish)
{
    if (state->characters.get().empty())
        state->characters.set({me});
    views::SidebarListView sidebar(*state);
    QCoreApplication::processEvents();
    QLabel *held = sidebar.heldRefreshLabel();
    const QString skills = route(QStringLiteral("skills/"));
    server.get(skills, testsupport::FakeResponse::json("{}", 429).withRetryAfter(QByteArray("900")));

    sidebar.refreshAllButton()->click();
    ASSERT_TRUE(synctest::waitUntil([&] { return state->isRefreshAllHeld() && !state->isCharacterBusy(me.id); }));
    ASSERT_EQ(state->refreshHeldUntil.get(), std::optional<QDateTime>(clock->now().addSecs(900)));

    // The wait ends, and the run that waited meets another one.
    server.get(skills, testsupport::FakeResponse::json("{}", 420).withRetryAfter(2.5));
    clock->advance(900'000);
    auto *timer = state->findChild<QTimer *>(QStringLiteral("heldRefreshTimer"));
    ASSERT_TRUE(timer);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    const QDateTime secondEnd = clock->now().addMSecs(2500);
    const QString said = QStringLiteral("The game's API asked to wait again, until %1. Refresh All stopped before it finished.")
                             .arg(QLocale().toString(secondEnd.toLocalTime().time(), QLocale::LongFormat));
    ASSERT_TRUE(synctest::waitUntil([&] { return held->text() == said && !state->isCharacterBusy(me.id); }));
    EXPECT_TRUE(held->isVisibleTo(&sidebar));
    EXPECT_EQ(state->unfinishedRefreshWait.get(), std::optional<QDateTime>(secondEnd));
    EXPECT_FALSE(state->isRefreshAllHeld()) << "no third run";
    EXPECT_FALSE(state->refreshHeldUntil.get());

    // After the wait and the cooldown, the next "Refresh All" runs, and the note goes.
    server.get(skills, testsupport::FakeResponse::error(404));
    clock->advance(60'000);
    QCoro::waitFor(state->refreshAll());
    EXPECT_FALSE(state->unfinishedRefreshWait.get());
    EXPECT_TRUE(synctest::waitUntil([&] { return !held->isVisibleTo(&sidebar); }));
}

} // namespace sidebar_row_refresh_test
