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

// This month's days with enough payouts in the stored journal.
qint64 completedDailyGoals(const AppState &state, ID id)
{
    // The month as the user sees it on the calendar, not the UTC one.
    const QDate today = state.clock().now().toLocalTime().date();
    const QHash<QString, qint64> payouts = state.persistentStore().dailyGoalPayoutCounts(id, today.year(), today.month());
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
        auto resolving = state.nameResolver().resolveNames(corporationIDs);
        names = co_await std::move(resolving);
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
    result.store = [&state, id, evermarks] {
        state.evermarks.setAt(id, evermarks);
        storeDailyGoals(state, id, completedDailyGoals(state, id));
    };
    result.snapshot = [&state, id] { saveEvermarksSnapshot(state, id); };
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

void recountDailyGoals(AppState &state, ID characterID)
{
    if (!state.evermarks.contains(characterID))
        return;
    storeDailyGoals(state, characterID, completedDailyGoals(state, characterID));
    saveEvermarksSnapshot(state, characterID);
}

} // namespace app
