#include <QTimer>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/ESIService.h"
#include "esi/ESIThrottle.h"
#include "platform/Clock.h"
#include "sync/SyncFixture.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace held_refresh_test {

using HeldRefreshTest = synctest::StartedSyncTest;

// A "Refresh All" and a tab's refresh of the same character, both asked for during the
// API's wait: when it ends the character is refreshed whole, once, and the tab's part is
// not loaded a second time; another character's part still runs.
TEST_F(HeldRefreshTest, APartOfACharacterRefreshedWholeIsNotLoadedAgain)
{
    records::EVECharacter other = character(synctest::CharacterID + 1);
    state->characters.set({me, other});
    state->esi().throttle().block(900);

    QList<qint64> parts;
    const app::AppState::CharacterLoad countPart = [&parts](app::AppState &, records::EVECharacter c) -> QCoro::Task<> {
        parts.append(c.id);
        co_return;
    };
    state->requestRefresh(me, QStringLiteral("orders"), countPart, true);
    state->requestRefresh(other, QStringLiteral("orders"), countPart, true);
    // Only "me" may be refreshed whole: the other is still cooling down.
    state->recordManualRefresh(other);
    QCoro::waitFor(state->refreshAll());
    EXPECT_TRUE(state->isRefreshAllHeld());
    EXPECT_TRUE(state->isRefreshHeld(me.id, QStringLiteral("orders")));
    EXPECT_TRUE(parts.isEmpty());

    clock->advance(900'000);
    auto *timer = state->findChild<QTimer *>(QStringLiteral("heldRefreshTimer"));
    ASSERT_TRUE(timer);
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    EXPECT_EQ(parts, QList<qint64>{other.id});
    EXPECT_FALSE(state->isRefreshAllHeld());
    EXPECT_FALSE(state->isRefreshHeld(me.id, QStringLiteral("orders")));
    EXPECT_FALSE(state->refreshHeldUntil.get());
    EXPECT_EQ(state->lastManualRefresh.get().value(me.id), clock->now());
    EXPECT_EQ(state->lastManualRefresh.get().value(other.id), clock->now()) << "the part sent starts the cooldown";
    ASSERT_TRUE(synctest::waitUntil([&] { return !state->isCharacterBusy(me.id) && !state->isCharacterBusy(other.id); }));
}

} // namespace held_refresh_test
