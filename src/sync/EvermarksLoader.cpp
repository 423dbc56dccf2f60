#include "app/AppState.h"

#include "records/SnapshotRecords.h"
#include "esi/ESIError.h"
#include "esi/ESIService.h"
#include "platform/Clock.h"
#include "storage/NameResolver.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"
#include "sync/DailyGoals.h"
#include "sync/LoaderFrame.h"

// Evermarks are the loyalty points held with the Paragon corporation; the daily-goal
// figure counts this month's days on which the journal stored at least two payouts.
// The refreshed token is saved like every other loader's: the login host may have
// rotated the refresh token, and dropping the new one would sign the character out.

namespace app {

namespace {

const QString EvermarksCorporation = QStringLiteral("paragon");
// Not a count of days: the card shows the progress out of this fixed number.
constexpr qint64 DailyGoalsElapsed = 12;
// A game day with fewer payouts than this does not count as completed.
constexpr qint64 PayoutsPerCompletedDay = 2;

// Characters without access to the loyalty route get 403; that is not a failure worth showing.
bool isForbidden(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const esi::ESIError &e) {
        return e.kind() == esi::ESIError::Kind::Http && e.status() == 403;
    } catch (...) {
        return false;
    }
}

// This month's days with enough payouts in the stored journal, `today` being the
// day on the user's calendar (the month is the local one, not the UTC one).
qint64 completedDailyGoals(const storage::PersistentStore &store, ID id, QDate today)
{
    const QHash<QString, qint64> payouts = store.dailyGoalPayoutCounts(id, today.year(), today.month());
    return std::count_if(payouts.cbegin(), payouts.cend(), [](qint64 count) { return count >= PayoutsPerCompletedDay; });
}

void storeDailyGoals(AppState &state, ID id, qint64 completed)
{
    state.dailyGoalProgress.setAt(id, DailyGoalProgress{completed, DailyGoalsElapsed});
}

void saveEvermarksSnapshot(AppState &state, ID id)
{
    const qint64 completed = state.dailyGoalProgress.of(id).completed;
    state.snapshots().save(records::toJson(records::EvermarksSnapshot{state.evermarks.of(id), completed, DailyGoalsElapsed}),
                           QStringLiteral("evermarks"), id);
}

QCoro::Task<LoadResult> fetchEvermarks(AppState &state, LoadContext context)
{
    const ID id = context.characterID;
    auto fetching = state.esi().fetchLoyaltyPoints(id, context.accessToken);
    const std::vector<std::pair<qint64, qint64>> points = co_await std::move(fetching);

    QHash<qint64, QString> names;
    if (!points.empty()) {
        QList<qint64> corporationIDs;
        corporationIDs.reserve(static_cast<qsizetype>(points.size()));
        for (const auto &[corporationID, amount] : points)
            corporationIDs.append(corporationID);
        const QPointer<AppState> alive(&state);
        auto resolving = state.nameResolver().resolveNames(corporationIDs);
        names = co_await std::move(resolving);
        // What follows reads the state's clock.
        if (!alive)
            throw common::Cancelled();
    }

    // The first listed corporation that matches wins, in the API's order.
    qint64 evermarks = 0;
    for (const auto &[corporationID, amount] : points) {
        const auto name = names.constFind(corporationID);
        if (name != names.cend() && name->toLower().contains(EvermarksCorporation)) {
            evermarks = amount;
            break;
        }
    }

    LoadResult result;
    result.store = [&state, id, evermarks] { state.evermarks.setAt(id, evermarks); };
    // The payouts are counted on the database's writer, behind the journal's writes,
    // instead of the main thread waiting for them.
    result.readBack = [&state, id, today = localToday(state)](const storage::PersistentStore &store) {
        return recountDailyGoals(state, store, id, today);
    };
    co_return result;
}

} // namespace

QCoro::Task<> AppState::loadEvermarks(records::EVECharacter character)
{
    LoaderOptions options;
    options.dropError = isForbidden;
    auto load = runLoader(*this, isLoadingEvermarks, character.id,
                          [this](LoadContext context) { return fetchEvermarks(*this, std::move(context)); },
                          std::move(options));
    co_await std::move(load);
}

QDate localToday(const AppState &state)
{
    return state.clock().now().toLocalTime().date();
}

LoadResult::ShowStep recountDailyGoals(AppState &state, const storage::PersistentStore &store, ID characterID, QDate today)
{
    const qint64 completed = completedDailyGoals(store, characterID, today);
    return [&state, characterID, completed] {
        if (!state.evermarks.contains(characterID))
            return;
        storeDailyGoals(state, characterID, completed);
        saveEvermarksSnapshot(state, characterID);
    };
}

} // namespace app
