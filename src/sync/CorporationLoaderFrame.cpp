/*
 * Runs a corporation load under its director's sign-in. runCorpLoader first checks demo mode, the
 * roles and the per-corporation flag, then raises the flag through CorpFlagRaised. It gets a valid
 * token from directorAccessToken and awaits the body. Afterwards it either reports the failure or
 * runs the body's store and snapshot steps.
 */
#include "sync/CorporationLoaderFrame.h"

#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"

namespace app {

namespace {

// Runs the exit step on every way out once the flag is up.
class CorpFlagRaised final
{
public:
    CorpFlagRaised(AppState &state, common::Observed<Flags> &flag, ID id, CorpFinish finish)
        : m_state(state)
        , m_id(id)
        , m_finish(finish)
    {
        flag.mutate([id](Flags &flags) { flags.insert(id, true); });
    }
    // Calls the finish member function with the corporation ID. As a local of the coroutine, it
    // runs on each co_return and when the coroutine frame is destroyed.
    ~CorpFlagRaised() { (m_state.*m_finish)(m_id); }
    CorpFlagRaised(const CorpFlagRaised &) = delete;
    CorpFlagRaised &operator=(const CorpFlagRaised &) = delete;

private:
    AppState &m_state;
    ID m_id;
    CorpFinish m_finish;
};

} // namespace

QCoro::Task<std::optional<QString>> directorAccessToken(AppState &state, ID directorID)
{
    if (state.revokedCharacterIDs.get().contains(directorID))
        co_return std::nullopt;
    const std::optional<esi::EVEToken> stored = state.store().load(directorID);
    if (!stored)
        co_return std::nullopt;
    auto validating = state.ssoService().validToken(*stored);
    const esi::EVEToken token = co_await std::move(validating);
    // Saved after validation so a refreshed token is not lost. A failed refresh throws before
    // reaching this line.
    state.store().save(token);
    co_return token.accessToken;
}

QCoro::Task<> runCorpLoader(AppState &state, common::Observed<Flags> &flag, records::EVECorporation corporation,
                            CorpData kind, CorpLoadBody body, CorpFinish finish)
{
    const ID id = corporation.id;
    const ID director = corporation.directorCharacterID;
    // No suspension from here to the raised flag: of two calls exactly one passes.
    if (state.isDemoMode.get() || !corpAccess(corporation.roles, kind) || flag.get().value(id, false))
        co_return;
    const CorpFlagRaised raised(state, flag, id, finish);

    // The failure is caught and kept rather than handled at once, so the registration check below
    // comes first for both outcomes.
    std::exception_ptr failure;
    LoadResult result;
    try {
        auto signing = directorAccessToken(state, director);
        const std::optional<QString> token = co_await std::move(signing);
        if (!token)
            co_return;
        auto loading = body(CorpLoadContext{id, director, *token});
        result = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state.isCorporationRegistered(id))
        co_return;
    if (failure) {
        state.handleError(failure, director);
        co_return;
    }
    // Store runs before snapshot. The director's error is cleared only after both.
    if (result.store)
        result.store();
    if (result.snapshot)
        result.snapshot();
    state.clearError(director);
}

} // namespace app
