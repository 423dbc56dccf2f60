#include "sync/LoaderFrame.h"

#include <memory>

#include <QPointer>

#include "app/ErrorText.h"
#include "common/CancelToken.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "storage/ReadBehindWrites.h"
#include "esi/TokenStore.h"

namespace app {

namespace {

QCoro::Task<QString> renewBearer(QPointer<AppState> state, ID characterID, quint64 generation, quint64 epoch, bool saveToken,
                                 std::shared_ptr<std::exception_ptr> revocation, std::optional<QString> refused)
{
    // Asked before each request of the load: one of a mode that has ended is not sent.
    const std::optional<esi::EVEToken> stored = state ? state->store().load(characterID) : std::nullopt;
    if (!stored || !state->isOwnerCurrent(characterID, generation) || !state->isModeCurrent(epoch))
        throw common::Cancelled();
    // Another request may have refreshed it since the refused one went out.
    auto renewing = refused && stored->accessToken == *refused ? state->ssoService().refresh(*stored)
                                                                : state->ssoService().validToken(*stored);
    std::optional<esi::EVEToken> token;
    try {
        token = co_await std::move(renewing);
    } catch (...) {
        if (revocation && !*revocation && describeError(std::current_exception()).revoked)
            *revocation = std::current_exception();
        throw;
    }
    if (!state || !state->isOwnerCurrent(characterID, generation))
        throw common::Cancelled();
    if (saveToken)
        saveRenewal(*state, *stored, *token);
    if (!state->isModeCurrent(epoch))
        throw common::Cancelled();
    co_return token->accessToken;
}

// A load whose state is gone touches nothing: any wait of a load can end after it (a
// renewal another load owns resumes its waiters on a later turn, a read on the
// database's writer finishes while the store drains). An owner removed while the
// requests ran keeps nothing and reports nothing; so does a corporation dropped
// meanwhile, or removed and registered again, whose old load must not stand for the
// new registration. Nor does a load from before demo mode was switched: neither its
// result nor its error belongs to what is shown now, and nothing may be written while
// the sample set is shown.
bool stillStores(const QPointer<AppState> &state, const LoadTarget &target, quint64 generation,
                 quint64 signerGeneration, quint64 epoch)
{
    if (!state)
        return false;
    if (!state->isOwnerCurrent(target.ownerID, generation) || !state->isOwnerCurrent(target.characterID, signerGeneration))
        return false;
    if (target.isCorporation && !state->isCorporationRegistered(target.ownerID))
        return false;
    return state->isModeCurrent(epoch);
}

} // namespace

MarkRaised::MarkRaised(LoadMark mark)
    : m_mark(std::move(mark))
{
    if (m_mark.raise)
        m_mark.raise();
}

MarkRaised::~MarkRaised()
{
    if (m_mark.lower)
        m_mark.lower();
}

std::function<void()> whileAlive(AppState &state, std::function<void()> lower)
{
    return [alive = QPointer<AppState>(&state), lower = std::move(lower), epoch = state.modeEpoch()] {
        if (alive && alive->modeEpoch() == epoch)
            lower();
    };
}

LoadMark globalMark(AppState &state, common::Observed<bool> &flag)
{
    LoadMark mark;
    mark.isRaised = [&flag] { return flag.get(); };
    mark.raise = [&flag] { flag.set(true); };
    mark.lower = whileAlive(state, [&flag] { flag.set(false); });
    return mark;
}

namespace {

// Leaves the owner's mark alone when the owner was removed meanwhile: the removal
// dropped it, and a load of the owner added again may have raised it since.
std::function<void()> ownerLowering(AppState &state, ID ownerID, std::function<void()> lower)
{
    return whileAlive(state, [&state, ownerID, generation = state.ownerGeneration(ownerID), lower = std::move(lower)] {
        if (state.isOwnerCurrent(ownerID, generation))
            lower();
    });
}

} // namespace

LoadMark flagMark(AppState &state, common::Observed<Flags> &flag, ID ownerID)
{
    LoadMark mark;
    mark.isRaised = [&flag, ownerID] { return flag.flag(ownerID); };
    mark.raise = [&flag, ownerID] { flag.setAt(ownerID, true); };
    mark.lower = ownerLowering(state, ownerID, [&flag, ownerID] { flag.setAt(ownerID, false); });
    return mark;
}

LoadMark ownerKeyMark(AppState &state, common::Observed<IDSet> &set, ID ownerID)
{
    LoadMark mark;
    mark.isRaised = [&set, ownerID] { return set.contains(ownerID); };
    mark.raise = [&set, ownerID] { set.insert(ownerID); };
    mark.lower = ownerLowering(state, ownerID, [&set, ownerID] { set.remove(ownerID); });
    return mark;
}

void saveRenewal(AppState &state, const esi::EVEToken &from, const esi::EVEToken &renewed)
{
    const std::optional<esi::EVEToken> current = state.store().load(from.characterID);
    if (current && current->refreshToken == from.refreshToken)
        state.store().save(renewed);
}

std::function<QCoro::Task<QString>(std::optional<QString>)> bearerRenewal(AppState &state, ID characterID, quint64 generation,
                                                                          quint64 epoch, bool saveToken,
                                                                          std::shared_ptr<std::exception_ptr> revocation)
{
    return [self = QPointer<AppState>(&state), characterID, generation, epoch, saveToken,
            revocation = std::move(revocation)](std::optional<QString> refused) {
        return renewBearer(self, characterID, generation, epoch, saveToken, revocation, std::move(refused));
    };
}

namespace {

// Runs `read` on the database's writer, behind the writes handed over before it, and
// then its step, unless the load would no longer store. False when it would not.
QCoro::Task<bool> readAndShow(QPointer<AppState> state, std::function<LoadResult::ShowStep(const storage::PersistentStore &)> read,
                              LoadTarget target, quint64 generation, quint64 signerGeneration, quint64 epoch)
{
    auto reading = storage::readBehindWrites(*state, state->persistentStore(), std::move(read));
    const std::optional<LoadResult::ShowStep> show = co_await std::move(reading);
    if (!show || !stillStores(state, target, generation, signerGeneration, epoch))
        co_return false;
    if (*show)
        (*show)();
    co_return true;
}

} // namespace

QCoro::Task<LoadOutcome> runLoad(AppState &state, LoadTarget target, LoadMark mark, LoadBody body,
                                        LoaderOptions options)
{
    // No suspension from here to the raised mark: of two calls exactly one passes.
    if (state.isDemoMode.get() || (mark.isRaised && mark.isRaised()))
        co_return LoadOutcome{};
    // Every wait below can end after the state is gone: from then on nothing of it may
    // be touched (the marks see to their own lowering), so what follows a wait goes
    // through `alive` or stillStores.
    const QPointer<AppState> alive(&state);
    const MarkRaised raised(std::move(mark));
    const ID signer = target.characterID;
    const quint64 generation = state.ownerGeneration(target.ownerID);
    const quint64 signerGeneration = state.ownerGeneration(signer);
    const quint64 epoch = state.modeEpoch();
    if (options.showStored) {
        auto showing = readAndShow(alive, std::move(options.showStored), target, generation, signerGeneration, epoch);
        if (!co_await std::move(showing))
            co_return LoadOutcome{};
    }
    if (state.revokedCharacterIDs.contains(signer))
        co_return LoadOutcome{};
    const std::optional<esi::EVEToken> stored = state.store().load(signer);
    if (!stored)
        co_return LoadOutcome{};

    std::exception_ptr failure;
    LoadResult result;
    const auto revocation = std::make_shared<std::exception_ptr>();
    try {
        auto validating = state.ssoService().validToken(*stored);
        const esi::EVEToken token = co_await std::move(validating);
        // A character removed meanwhile must not come back into the keyring.
        if (options.saveToken && alive && alive->isOwnerCurrent(signer, signerGeneration))
            saveRenewal(*alive, *stored, token);
        // Nothing it fetched would be stored: it asks for nothing. After a switch of the
        // mode, the new mode's load of this kind may be walking the list already.
        if (!stillStores(alive, target, generation, signerGeneration, epoch))
            throw common::Cancelled();
        // Held until the body ends: every request of the load, however long its walk
        // takes, goes out with a token that is valid then, and one the server calls
        // expired is renewed and sent again. The renewal lets none go out once the mode
        // has switched.
        const auto lent = state.esi().lendBearer(
            token.accessToken, bearerRenewal(state, signer, signerGeneration, epoch, options.saveToken, revocation));
        auto loading = body(LoadContext{target.ownerID, signer, token.accessToken, generation});
        result = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A body may go on without a request it can spare (a name, a side figure), but not
    // past a sign-in refused for good: the load ends as if its own renewal had failed,
    // so the revocation shows now and not at the next start.
    if (!failure && *revocation)
        failure = *revocation;
    if (!stillStores(alive, target, generation, signerGeneration, epoch))
        co_return LoadOutcome{};
    if (failure) {
        if (options.dropError && options.dropError(failure))
            co_return LoadOutcome{};
        if (!options.reportsErrors)
            co_return LoadOutcome{failure};
        state.handleError(failure, signer);
        co_return LoadOutcome{};
    }
    if (result.store)
        result.store();
    if (options.reportsErrors)
        state.clearError(signer);
    if (result.snapshot)
        result.snapshot();
    if (result.readBack) {
        auto showing = readAndShow(alive, std::move(result.readBack), target, generation, signerGeneration, epoch);
        (void)co_await std::move(showing);
    }
    co_return LoadOutcome{};
}

QCoro::Task<> runLoader(AppState &state, common::Observed<Flags> &flag, ID characterID, LoadBody body, LoaderOptions options)
{
    auto loading = runLoad(state, LoadTarget::character(characterID), flagMark(state, flag, characterID), std::move(body),
                           std::move(options));
    (void)co_await std::move(loading);
}

QCoro::Task<> runCorpLoader(AppState &state, common::Observed<Flags> &flag, records::EVECorporation corporation,
                            CorpData kind, LoadBody body)
{
    if (!corpAccess(corporation.roles, kind))
        co_return;
    auto loading = runLoad(state, LoadTarget::corporation(corporation), flagMark(state, flag, corporation.id),
                           std::move(body));
    (void)co_await std::move(loading);
}

} // namespace app
