#include "sync/LoaderFrame.h"

#include <QPointer>

#include "common/CancelToken.h"
#include "esi/ESIService.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"

namespace app {

FlagRaised::FlagRaised(const AppState &state, common::Observed<Flags> &flag, ID id)
    : m_state(state)
    , m_flag(flag)
    , m_id(id)
    , m_generation(state.ownerGeneration(id))
{
    m_flag.mutate([id](Flags &flags) { flags.insert(id, true); });
}

FlagRaised::~FlagRaised()
{
    if (!m_state.isOwnerCurrent(m_id, m_generation))
        return;
    const ID id = m_id;
    m_flag.mutate([id](Flags &flags) { flags.insert(id, false); });
}

namespace {

QCoro::Task<QString> renewBearer(QPointer<AppState> state, ID characterID, quint64 generation, bool saveToken,
                                 std::optional<QString> refused)
{
    const std::optional<esi::EVEToken> stored = state ? state->store().load(characterID) : std::nullopt;
    if (!stored || !state->isOwnerCurrent(characterID, generation))
        throw common::Cancelled();
    // Another request may have refreshed it since the refused one went out.
    auto renewing = refused && stored->accessToken == *refused ? state->ssoService().refresh(*stored)
                                                                : state->ssoService().validToken(*stored);
    const esi::EVEToken token = co_await std::move(renewing);
    if (!state || !state->isOwnerCurrent(characterID, generation))
        throw common::Cancelled();
    if (saveToken)
        state->store().save(token);
    co_return token.accessToken;
}

} // namespace

std::function<QCoro::Task<QString>(std::optional<QString>)> bearerRenewal(AppState &state, ID characterID, quint64 generation,
                                                                          bool saveToken)
{
    return [self = QPointer<AppState>(&state), characterID, generation, saveToken](std::optional<QString> refused) {
        return renewBearer(self, characterID, generation, saveToken, std::move(refused));
    };
}

QCoro::Task<> runLoader(AppState &state, common::Observed<Flags> &flag, ID characterID, LoadBody body,
                        LoaderOptions options)
{
    // No suspension from here to the raised flag: of two calls exactly one passes.
    if (state.isDemoMode.get() || flag.get().value(characterID, false))
        co_return;
    const FlagRaised raised(state, flag, characterID);
    const quint64 generation = state.ownerGeneration(characterID);
    const quint64 epoch = state.modeEpoch();
    if (options.beforeToken)
        options.beforeToken();
    if (state.revokedCharacterIDs.get().contains(characterID))
        co_return;
    const std::optional<esi::EVEToken> stored = state.store().load(characterID);
    if (!stored)
        co_return;

    std::exception_ptr failure;
    LoadResult result;
    try {
        auto validating = state.ssoService().validToken(*stored);
        const esi::EVEToken token = co_await std::move(validating);
        if (options.saveToken && state.isOwnerCurrent(characterID, generation))
            state.store().save(token);
        // Held until the body ends: every request of the load, however long its walk
        // takes, goes out with a token that is valid then.
        const auto lent = state.esi().lendBearer(token.accessToken, bearerRenewal(state, characterID, generation, options.saveToken));
        auto loading = body(LoadContext{characterID, token.accessToken, generation});
        result = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A character removed while the requests ran keeps nothing and reports nothing.
    if (!state.isOwnerCurrent(characterID, generation))
        co_return;
    // Demo mode was switched meanwhile: neither the result nor its error belongs to
    // what is shown now, and nothing may be written while the sample set is shown.
    if (!state.isModeCurrent(epoch))
        co_return;
    if (failure) {
        if (!options.dropError || !options.dropError(failure))
            state.handleError(failure, characterID);
        co_return;
    }
    if (result.store)
        result.store();
    state.clearError(characterID);
    if (result.snapshot)
        result.snapshot();
}

} // namespace app
