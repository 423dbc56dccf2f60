/*
 * Registers corporations and keeps their records and data current, and each entry point returns at
 * once in demo mode. discoverCorporations and refreshCorporation read a record through
 * refreshCorporationRecord. That runs readCorporationRecord inside the shared load frame and
 * returns a CorporationRecordOutcome that explains a missing record. The record's store step goes
 * through upsertCorporation, which merges it into the corporations list and saves the list.
 * refreshCorporationData starts all five corporation loads together. addCorporation chains a new
 * sign-in, the record read and the data load, and alerts the user when no corporation results.
 */
#include "app/AppState.h"

#include <algorithm>
#include <memory>

#include "app/ErrorText.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "records/SnapshotRecords.h"
#include "storage/SnapshotStore.h"
#include "sync/CorporationAccess.h"
#include "sync/LoaderFrame.h"

// Finding the corporations the signed-in characters may read, registering one through
// a new sign-in, and refreshing a registered corporation's record and data.

namespace app {

QCoro::Task<> AppState::discoverCorporations()
{
    if (isDemoMode.get())
        co_return;
    // run.isCurrent() is checked before each character, so the loop stops as soon as it turns
    // false.
    const ModeRun run(*this);
    // A copy, so characters added or removed during the awaits do not disturb the loop.
    const std::vector<records::EVECharacter> list = characters.get();
    for (const records::EVECharacter &character : list) {
        if (!run.isCurrent())
            co_return;
        const std::optional<esi::EVEToken> token = m_store->load(character.id);
        // Characters without a stored token or without the roles scope are skipped.
        if (!token || !hasRolesScope(token->scopes))
            continue;
        // One character after another: the record refreshes are sequential by design.
        auto refreshing = refreshCorporationRecord(character, *token);
        (void)co_await std::move(refreshing);
    }
}

namespace {

// The member's corporation, roles and public record, to be stored through the upsert;
// a game-run corporation or a member without roles stores nothing, and `why` says so.
QCoro::Task<LoadResult> readCorporationRecord(AppState *state, records::EVECharacter character, LoadContext context,
                                              std::shared_ptr<CorporationRecordOutcome> why)
{
    using NoRecord = CorporationRecordOutcome::NoRecord;
    std::optional<qint64> corporationID;
    try {
        // The live affiliation is preferred. When it fails or leaves the character out, the
        // corporation stored with the listed character is used, and then the one carried by the
        // passed-in character.
        auto affiliating = state->esi().fetchAffiliations({character.id});
        const QHash<qint64, esi::ESIAffiliation> affiliations = co_await std::move(affiliating);
        if (const auto found = affiliations.constFind(character.id); found != affiliations.cend())
            corporationID = found->corporation_id;
    } catch (...) {
        // The stored corporation is the fallback below.
    }
    if (!corporationID) {
        const auto &list = state->characters.get();
        const auto stored = std::find_if(list.cbegin(), list.cend(),
                                         [&character](const records::EVECharacter &c) { return c.id == character.id; });
        corporationID = stored != list.cend() && stored->corporationID ? stored->corporationID : character.corporationID;
    }
    if (!corporationID) {
        why->noRecord = NoRecord::NoCorporation;
        co_return LoadResult{};
    }
    if (isNpcCorporation(*corporationID)) {
        why->noRecord = NoRecord::NpcCorporation;
        // The name is given only when the passed character's own corporation has this ID, since
        // only then does its stored name belong to it.
        if (character.corporationID == corporationID)
            why->corporationName = character.corporationName.value_or(QString());
        co_return LoadResult{};
    }

    // Failures of the roles or detail reads are not caught here. They end the read and reach the
    // frame.
    auto readingRoles = state->esi().fetchRoles(character.id, context.accessToken);
    const QStringList roles = co_await std::move(readingRoles);
    auto readingDetail = state->esi().fetchCorporationDetail(*corporationID);
    const esi::ESICorporationDetail detail = co_await std::move(readingDetail);
    // Because memberRoles adds Director for the CEO, a CEO whose role list is empty still gets a
    // record.
    records::CorpRoles roleSet = memberRoles(roles, detail.ceo_id, character.id);
    why->corporationName = detail.name;
    if (roleSet.roles.isEmpty()) {
        why->noRecord = NoRecord::NoRole;
        co_return LoadResult{};
    }

    std::optional<QString> allianceName;
    if (detail.alliance_id) {
        try {
            auto naming = state->esi().fetchAlliance(*detail.alliance_id);
            allianceName = (co_await std::move(naming)).name;
        } catch (...) {
            // The record is kept without the alliance's name.
        }
    }
    LoadResult result;
    // The record is built now but enters the list only when the frame runs the store step.
    result.store = [state, record = buildCorporationRecord(*corporationID, detail, std::move(roleSet), character.id,
                                                           std::move(allianceName))] { state->upsertCorporation(record); };
    co_return result;
}

} // namespace

QCoro::Task<CorporationRecordOutcome> AppState::refreshCorporationRecord(records::EVECharacter character, esi::EVEToken token)
{
    // Without the scope the roles cannot be read, so the answer is NoRolesScope and no request is
    // made.
    if (!hasRolesScope(token.scopes))
        co_return CorporationRecordOutcome{{}, CorporationRecordOutcome::NoRecord::NoRolesScope, {}};
    // Read with the member's sign-in through the loaders' frame: a member removed, or
    // demo mode entered, while the requests run stores no record and rewrites no file.
    LoaderOptions options;
    // Errors come back in the outcome instead of being reported, so each caller chooses how to
    // show them.
    options.reportsErrors = false;
    const ID id = character.id;
    // Shared with the read so it can note why no record came; LoadResult carries only the store
    // step.
    auto why = std::make_shared<CorporationRecordOutcome>();
    auto reading = runLoad(*this, LoadTarget::character(id), LoadMark{},
                           [this, character = std::move(character), why](LoadContext context) {
                               return readCorporationRecord(this, character, std::move(context), why);
                           },
                           std::move(options));
    const LoadOutcome outcome = co_await std::move(reading);
    CorporationRecordOutcome ended = *why;
    ended.error = outcome.unreported;
    // An error replaces any reason already set, so callers see either an error or a reason, never
    // both.
    if (ended.error)
        ended.noRecord = CorporationRecordOutcome::NoRecord::None;
    co_return ended;
}

void AppState::upsertCorporation(records::EVECorporation record)
{
    // In place, so observers hear of a replaced record even when the IDs stay.
    corporations.mutate([&record](std::vector<records::EVECorporation> &list) { upsertCorporationRecord(list, record); });
    // The whole list is saved after every upsert, including when the stored record was kept.
    m_snapshots->save(recordsToJson(corporations.get()), QStringLiteral("corporations"));
}

QCoro::Task<> AppState::refreshCorporationData(records::EVECorporation corporation)
{
    if (isDemoMode.get())
        co_return;
    // The mark stays up while the whole group of loads runs, and isCorporationBusy reads it.
    const MarkRaised busy(keyMark(*this, refreshingCorpInfo, corporation.id));
    // All five loads start before any is awaited. Each one returns early when the roles do not
    // open its data or the same load is already running.
    std::vector<QCoro::Task<>> loads;
    loads.push_back(loadCorpWallet(corporation));
    loads.push_back(loadCorpAssets(corporation));
    loads.push_back(loadCorpContracts(corporation));
    loads.push_back(loadCorpMarketOrders(corporation));
    loads.push_back(loadCorpIndustry(corporation));
    auto loading = common::awaitAll(std::move(loads));
    co_await std::move(loading);
}

QCoro::Task<> AppState::refreshCorporation(records::EVECorporation corporation)
{
    if (isDemoMode.get())
        co_return;
    const ModeRun run(*this);
    const ID director = corporation.directorCharacterID;
    const auto &list = characters.get();
    const auto listed = std::find_if(list.cbegin(), list.cend(), [director](const records::EVECharacter &c) { return c.id == director; });
    // The record is re-read only for a listed, non-revoked director with a stored token. Otherwise
    // the loads use the record as it was passed in.
    if (listed != list.cend() && !revokedCharacterIDs.contains(director)) {
        if (const std::optional<esi::EVEToken> token = m_store->load(director)) {
            auto refreshing = refreshCorporationRecord(*listed, *token);
            (void)co_await std::move(refreshing);
            if (!run.isCurrent())
                co_return;
        }
    }
    // The stored record is looked up after the refresh, so the loads use the roles just read. If
    // the corporation is no longer stored, the passed record is used, and each load's registration
    // check discards its results.
    records::EVECorporation current = corporation;
    for (const records::EVECorporation &stored : corporations.get())
        if (stored.id == corporation.id) {
            current = stored;
            break;
        }
    auto loading = refreshCorporationData(std::move(current));
    co_await std::move(loading);
}

bool AppState::isCorporationBusy(ID corporationID) const
{
    // A corporation is busy while its refresh mark is up or any one of its five loading flags is
    // set.
    if (refreshingCorpInfo.contains(corporationID))
        return true;
    for (const auto *flags : {&isLoadingCorpWallet, &isLoadingCorpAssets, &isLoadingCorpContracts, &isLoadingCorpOrders,
                              &isLoadingCorpIndustry})
        if (flags->flag(corporationID))
            return true;
    return false;
}

bool AppState::isCorporationRegistered(ID corporationID) const
{
    const auto &list = corporations.get();
    return std::any_of(list.cbegin(), list.cend(), [corporationID](const records::EVECorporation &c) { return c.id == corporationID; });
}

namespace {

// Why a sign-in for a corporation added none, and what would.
QString noCorporationAddedText(const CorporationRecordOutcome &ended, const records::EVECharacter &character)
{
    using NoRecord = CorporationRecordOutcome::NoRecord;
    // Used in the NoRole text when the read gave no corporation name.
    const QString corporation =
        ended.corporationName.isEmpty() ? QStringLiteral("their corporation") : ended.corporationName;
    switch (ended.noRecord) {
    case NoRecord::NoRolesScope:
        return QStringLiteral("No corporation was added: the sign-in of %1 does not allow reading corporation roles. "
                              "Add the corporation again and allow every permission asked for.")
            .arg(character.name);
    case NoRecord::NoCorporation:
        return QStringLiteral("No corporation was added: the corporation of %1 could not be found. Try again later.")
            .arg(character.name);
    case NoRecord::NpcCorporation:
        // %2 becomes the name in parentheses when it is known, and nothing otherwise.
        return QStringLiteral("No corporation was added: %1 is in an NPC corporation%2, which has no corporation "
                              "data to read. Sign in with a member of a player corporation.")
            .arg(character.name, ended.corporationName.isEmpty() ? QString()
                                                                 : QStringLiteral(" (%1)").arg(ended.corporationName));
    case NoRecord::NoRole:
        return QStringLiteral("No corporation was added: %1 holds no corporation role in %2. Sign in with its CEO or "
                              "with a member who holds a role such as Director, Accountant or Trader.")
            .arg(character.name, corporation);
    // None needs no text, so an empty string is returned.
    case NoRecord::None:
        break;
    }
    return {};
}

} // namespace

QCoro::Task<> AppState::addCorporation()
{
    // The sample list takes no real corporation; register after leaving demo mode.
    if (isDemoMode.get())
        co_return;
    const MarkRaised adding(globalMark(*this, isAddingCorp));
    // QPointer becomes null if this AppState is destroyed while the sign-in runs, which is why the
    // checks after each await return early.
    const QPointer<AppState> alive(this);
    auto signingIn = signInCharacter(true);
    const std::optional<records::EVECharacter> fetched = co_await std::move(signingIn);
    if (!alive)
        co_return;
    // The token is read from the store, so the record read uses the one the sign-in just saved.
    const std::optional<esi::EVEToken> token = fetched ? m_store->load(fetched->id) : std::nullopt;
    if (token) {
        auto refreshing = refreshCorporationRecord(*fetched, *token);
        const CorporationRecordOutcome ended = co_await std::move(refreshing);
        if (!alive)
            co_return;
        if (ended.error) {
            showAlert(describeError(ended.error).plain);
        } else if (ended.noRecord != CorporationRecordOutcome::NoRecord::None) {
            // The sign-in went through and the character is listed, but no corporation
            // follows from it: say why, or the user sees the browser and then nothing.
            showAlert(noCorporationAddedText(ended, *fetched));
        } else {
            // After a move the old corporation's record may still name the character;
            // the one it belongs to now is the one to load.
            const std::vector<records::EVECorporation> list = corporations.get();
            const ID id = fetched->id;
            auto registered = std::find_if(list.cbegin(), list.cend(), [&fetched, id](const records::EVECorporation &c) {
                return c.directorCharacterID == id && fetched->corporationID && c.id == *fetched->corporationID;
            });
            // Falls back to any record read through this character when none matches its current
            // corporation ID.
            if (registered == list.cend())
                registered = std::find_if(list.cbegin(), list.cend(),
                                          [id](const records::EVECorporation &c) { return c.directorCharacterID == id; });
            if (registered != list.cend()) {
                auto loadingData = refreshCorporationData(*registered);
                co_await std::move(loadingData);
            }
        }
    }
}

QString AppState::corpDivisionKey(ID corporationID, qint64 division)
{
    // For example, corporation 98000001 with division 3 gives "98000001-3".
    return QStringLiteral("%1-%2").arg(corporationID).arg(division);
}

} // namespace app
