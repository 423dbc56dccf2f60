#include "app/AppState.h"

#include <QPointer>

#include "app/ErrorText.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/SSOError.h"
#include "esi/TokenStore.h"
#include "storage/NameResolver.h"
#include "storage/SnapshotStore.h"
#include "sync/LoaderFrame.h"

namespace app {

namespace {

const QString RevokedText = QStringLiteral("Re-authentication required");

// A renewal refused for a refresh token the character no longer holds: it waited while
// the character was signed in again (or another load's renewal rotated the token), so
// it refused a sign-in that is gone, not the one stored now.
bool refusedAnotherSignIn(const std::exception_ptr &error, const std::optional<esi::EVEToken> &stored)
{
    if (!stored)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const esi::SSOError &refusal) {
        return refusal.renewedRefreshToken() && *refusal.renewedRefreshToken() != stored->refreshToken;
    } catch (...) {
    }
    return false;
}

} // namespace

void AppState::handleError(std::exception_ptr error, ID characterID)
{
    const ErrorText text = describeError(error);
    if (text.rateLimited) {
        // Not the character's fault, so not counted; a "Refresh All" that met the wait
        // runs again when it ends.
        m_refusedByWait.insert(characterID);
        ++m_waitRefusals[characterID];
        return;
    }
    if (text.revoked) {
        // Nothing to report either: the loads of the sign-in stored now go on.
        if (refusedAnotherSignIn(error, m_store->load(characterID)))
            return;
        revokedCharacterIDs.insert(characterID);
        characterErrors.setAt(characterID, RevokedText);
        return;
    }
    // A load that began before another load met the revocation, failing late for
    // another reason: the sign-in stays refused, so nothing more is sent for the
    // character and this text would never be retried. The row keeps saying why, as a
    // late success leaves it (clearError).
    if (revokedCharacterIDs.contains(characterID))
        return;
    const qint64 count = characterFailureCounts.of(characterID) + 1;
    characterFailureCounts.setAt(characterID, count);
    if (count < esiFailureThreshold)
        return;
    characterErrors.setAt(characterID, text.shown);
}

void AppState::clearError(ID characterID)
{
    // A load that succeeded with a request sent before another load of the character
    // met the revocation: the sign-in stays refused, so every later load stops without
    // a request, and the row must keep saying why.
    if (revokedCharacterIDs.contains(characterID))
        return;
    characterFailureCounts.setAt(characterID, qint64{0});
    characterErrors.eraseAt(characterID);
}

QCoro::Task<> AppState::refreshCharacterInfo(records::EVECharacter character)
{
    const ID id = character.id;
    if (isDemoMode.get() || revokedCharacterIDs.contains(id))
        co_return;
    std::optional<esi::EVEToken> stored = m_store->load(id);
    if (!stored)
        co_return;
    const quint64 generation = ownerGeneration(id);
    const quint64 epoch = modeEpoch();
    // A display mark, not a lock: two overlapping refreshes of one character both run.
    // Neither a removal nor a mode switch meanwhile leaves it to this refresh: each
    // lowered it, and a refresh begun since may have raised it again.
    const MarkRaised busy(ownerKeyMark(*this, refreshingCharacterInfo, id));
    const QPointer<AppState> alive(this);

    std::exception_ptr failure;
    std::optional<records::EVECharacter> fetched;
    try {
        auto validating = m_ssoService->validToken(*stored);
        const esi::EVEToken token = co_await std::move(validating);
        // A character removed while its token was refreshed must not come back into
        // the keyring: the next start would list it again, and the loads of this
        // refresh would find the token and store its data.
        if (!alive || !isOwnerCurrent(id, generation))
            co_return;
        saveRenewal(*this, *stored, token);
        // The mode switched meanwhile: its work asks nothing more.
        if (!isModeCurrent(epoch))
            co_return;
        auto fetching = m_esi->fetchCharacter(id, token.accessToken, nameLookup());
        fetched = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    // Gone with the state, or removed meanwhile: the removal dropped its error state,
    // and the character is not listed again. Nor after a switch of the mode (which ends
    // the request in flight): a sample character may share the ID.
    if (!alive || !isOwnerCurrent(id, generation) || !isModeCurrent(epoch))
        co_return;

    if (failure) {
        handleError(failure, id);
        co_return;
    }
    auto &list = characters.get();
    const auto listed = std::find_if(list.cbegin(), list.cend(), [id](const records::EVECharacter &c) { return c.id == id; });
    if (listed != list.cend()) {
        const auto index = std::distance(list.cbegin(), listed);
        characters.mutate([&](std::vector<records::EVECharacter> &all) { all[index] = *fetched; });
        m_snapshots->save(toJson(*fetched), QStringLiteral("character"), id);
    }
    clearError(id);
}

QCoro::Task<> AppState::refreshAllCharacterInfo()
{
    if (isDemoMode.get())
        co_return;
    std::vector<QCoro::Task<>> refreshes;
    for (const records::EVECharacter &character : characters.get())
        if (!character.corporationID)
            refreshes.push_back(refreshCharacterInfo(character));
    auto pending = common::awaitAll(std::move(refreshes));
    co_await std::move(pending);
}

} // namespace app
