#include "app/AppState.h"

#include <algorithm>

#include "app/ErrorText.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "records/SnapshotRecords.h"
#include "storage/SnapshotStore.h"
#include "sync/CorporationAccess.h"

// Finding the corporations the signed-in characters may read, registering one through
// a new sign-in, and refreshing a registered corporation's record and data.

namespace app {

QCoro::Task<> AppState::discoverCorporations()
{
    if (isDemoMode.get())
        co_return;
    const std::vector<records::EVECharacter> list = characters.get();
    for (const records::EVECharacter &character : list) {
        const std::optional<esi::EVEToken> token = m_store->load(character.id);
        if (!token || !hasRolesScope(token->scopes))
            continue;
        // One character after another: the record refreshes are sequential by design.
        auto refreshing = refreshCorporationRecord(character, *token);
        (void)co_await std::move(refreshing);
    }
}

QCoro::Task<CorporationRecordOutcome> AppState::refreshCorporationRecord(records::EVECharacter character, esi::EVEToken token)
{
    if (!hasRolesScope(token.scopes))
        co_return CorporationRecordOutcome{};
    try {
        auto validating = m_ssoService->validToken(token);
        const esi::EVEToken valid = co_await std::move(validating);
        m_store->save(valid);

        std::optional<qint64> corporationID;
        try {
            auto affiliating = m_esi->fetchAffiliations({character.id});
            const QHash<qint64, esi::ESIAffiliation> affiliations = co_await std::move(affiliating);
            if (const auto found = affiliations.constFind(character.id); found != affiliations.cend())
                corporationID = found->corporation_id;
        } catch (...) {
            // The stored corporation is the fallback below.
        }
        if (!corporationID) {
            const auto &list = characters.get();
            const auto stored = std::find_if(list.cbegin(), list.cend(),
                                             [&character](const records::EVECharacter &c) { return c.id == character.id; });
            corporationID = stored != list.cend() && stored->corporationID ? stored->corporationID : character.corporationID;
        }
        if (!corporationID || isNpcCorporation(*corporationID))
            co_return CorporationRecordOutcome{};

        auto readingRoles = m_esi->fetchRoles(character.id, valid.accessToken);
        const QStringList roles = co_await std::move(readingRoles);
        auto readingDetail = m_esi->fetchCorporationDetail(*corporationID);
        const esi::ESICorporationDetail detail = co_await std::move(readingDetail);
        records::CorpRoles roleSet = memberRoles(roles, detail.ceo_id, character.id);
        if (roleSet.roles.isEmpty())
            co_return CorporationRecordOutcome{};

        std::optional<QString> allianceName;
        if (detail.alliance_id) {
            try {
                auto naming = m_esi->fetchAlliance(*detail.alliance_id);
                allianceName = (co_await std::move(naming)).name;
            } catch (...) {
                // The record is kept without the alliance's name.
            }
        }
        upsertCorporation(buildCorporationRecord(*corporationID, detail, std::move(roleSet), character.id,
                                                 std::move(allianceName)));
    } catch (...) {
        co_return CorporationRecordOutcome{std::current_exception()};
    }
    co_return CorporationRecordOutcome{};
}

void AppState::upsertCorporation(records::EVECorporation record)
{
    // In place, so observers hear of a replaced record even when the IDs stay.
    corporations.mutate([&record](std::vector<records::EVECorporation> &list) { upsertCorporationRecord(list, record); });
    m_snapshots->save(recordsToJson(corporations.get()), QStringLiteral("corporations"));
}

QCoro::Task<> AppState::refreshCorporationData(records::EVECorporation corporation)
{
    if (isDemoMode.get())
        co_return;
    const ID id = corporation.id;
    refreshingCorpInfo.mutate([id](IDSet &ids) { ids.insert(id); });
    std::vector<QCoro::Task<>> loads;
    loads.push_back(loadCorpWallet(corporation));
    loads.push_back(loadCorpAssets(corporation));
    loads.push_back(loadCorpContracts(corporation));
    loads.push_back(loadCorpMarketOrders(corporation));
    loads.push_back(loadCorpIndustry(corporation));
    auto loading = common::awaitAll(std::move(loads));
    co_await std::move(loading);
    refreshingCorpInfo.mutate([id](IDSet &ids) { ids.remove(id); });
}

QCoro::Task<> AppState::refreshCorporation(records::EVECorporation corporation)
{
    if (isDemoMode.get())
        co_return;
    const ID director = corporation.directorCharacterID;
    const auto &list = characters.get();
    const auto listed = std::find_if(list.cbegin(), list.cend(), [director](const records::EVECharacter &c) { return c.id == director; });
    if (listed != list.cend() && !revokedCharacterIDs.get().contains(director)) {
        if (const std::optional<esi::EVEToken> token = m_store->load(director)) {
            auto refreshing = refreshCorporationRecord(*listed, *token);
            (void)co_await std::move(refreshing);
        }
    }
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
    if (refreshingCorpInfo.get().contains(corporationID))
        return true;
    for (const auto *flags : {&isLoadingCorpWallet, &isLoadingCorpAssets, &isLoadingCorpContracts, &isLoadingCorpOrders,
                              &isLoadingCorpIndustry})
        if (flags->get().value(corporationID, false))
            return true;
    return false;
}

bool AppState::isCorporationRegistered(ID corporationID) const
{
    const auto &list = corporations.get();
    return std::any_of(list.cbegin(), list.cend(), [corporationID](const records::EVECorporation &c) { return c.id == corporationID; });
}

QCoro::Task<> AppState::addCorporation()
{
    isAddingCorp.set(true);
    std::exception_ptr failure;
    try {
        auto signingIn = m_ssoService->authenticate(true);
        const esi::EVEToken token = co_await std::move(signingIn);
        m_store->save(token);
        auto fetching = m_esi->fetchCharacter(token.characterID, token.accessToken, nameLookup());
        const records::EVECharacter fetched = co_await std::move(fetching);

        const ID id = fetched.id;
        revokedCharacterIDs.mutate([id](IDSet &ids) { ids.remove(id); });
        characterErrors.mutate([id](auto &errors) { errors.remove(id); });
        characterFailureCounts.mutate([id](auto &counts) { counts.remove(id); });
        characters.mutate([&fetched, id](std::vector<records::EVECharacter> &list) {
            const auto listed = std::find_if(list.begin(), list.end(), [id](const records::EVECharacter &c) { return c.id == id; });
            if (listed != list.end())
                *listed = fetched;
            else
                list.push_back(fetched);
        });
        m_snapshots->save(toJson(fetched), QStringLiteral("character"), id);

        std::vector<QCoro::Task<>> firstLoads;
        firstLoads.push_back(loadSkills(fetched));
        firstLoads.push_back(loadInfo(fetched));
        firstLoads.push_back(loadEvermarks(fetched));
        auto loading = common::awaitAll(std::move(firstLoads));
        co_await std::move(loading);

        auto refreshing = refreshCorporationRecord(fetched, token);
        failure = (co_await std::move(refreshing)).error;

        // After a move the old corporation's record may still name the character; the
        // one it belongs to now is the one to load.
        const std::vector<records::EVECorporation> list = corporations.get();
        auto registered = std::find_if(list.cbegin(), list.cend(), [&fetched](const records::EVECorporation &c) {
            return c.directorCharacterID == fetched.id && fetched.corporationID && c.id == *fetched.corporationID;
        });
        if (registered == list.cend())
            registered = std::find_if(list.cbegin(), list.cend(),
                                      [id](const records::EVECorporation &c) { return c.directorCharacterID == id; });
        if (!failure && registered != list.cend()) {
            auto loadingData = refreshCorporationData(*registered);
            co_await std::move(loadingData);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const ErrorText text = describeError(failure);
        if (!text.userCancelled)
            showAlert(text.plain);
    }
    isAddingCorp.set(false);
}

void AppState::finishLoadingCorpWallet(ID corporationID)
{
    isLoadingCorpWallet.mutate([corporationID](Flags &flags) { flags.insert(corporationID, false); });
}

void AppState::finishLoadingCorpAssets(ID corporationID)
{
    isLoadingCorpAssets.mutate([corporationID](Flags &flags) { flags.insert(corporationID, false); });
}

void AppState::finishLoadingCorpContracts(ID corporationID)
{
    isLoadingCorpContracts.mutate([corporationID](Flags &flags) { flags.insert(corporationID, false); });
}

void AppState::finishLoadingCorpOrders(ID corporationID)
{
    isLoadingCorpOrders.mutate([corporationID](Flags &flags) { flags.insert(corporationID, false); });
}

void AppState::finishLoadingCorpIndustry(ID corporationID)
{
    isLoadingCorpIndustry.mutate([corporationID](Flags &flags) { flags.insert(corporationID, false); });
}

QString AppState::corpDivisionKey(ID corporationID, qint64 division)
{
    return QStringLiteral("%1-%2").arg(corporationID).arg(division);
}

} // namespace app
