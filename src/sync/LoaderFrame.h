#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "sync/CorporationAccess.h"

namespace app {

// Whose load it is: the owner whose data it reads (a character, or a corporation),
// and the character whose sign-in reads it and whose row shows its errors (for a
// corporation, its director).
struct LoadTarget
{
    ID ownerID = 0;
    ID characterID = 0;
    bool isCorporation = false;

    [[nodiscard]] static LoadTarget character(ID characterID) { return {characterID, characterID, false}; }
    [[nodiscard]] static LoadTarget corporation(const records::EVECorporation &corporation)
    {
        return {corporation.id, corporation.directorCharacterID, true};
    }
};

// Where a loader's requests go: the owner, the signing character and a token that
// was valid when the load began. A body that writes anything before it returns (a
// value it must show at once) checks the owner's `generation` first, as the frame
// does before storing.
struct LoadContext
{
    ID ownerID = 0;
    ID characterID = 0;
    QString accessToken;
    quint64 generation = 0;
};

// What a loader hands back once every request has succeeded. Nothing is written
// before that, so a failing request keeps the previous data in place.
struct LoadResult
{
    // The result properties (one write each), then the database rows.
    std::function<void()> store;
    // Written after the error state is cleared; may be empty.
    std::function<void()> snapshot;
    // Reads back what `store` handed to the database's writer: runs on the writer's
    // thread once those writes are in, so the main thread never waits for them, and
    // returns the step that shows what it read. The frame runs that step last, and only
    // when it would still store. May be empty.
    using ShowStep = std::function<void()>;
    std::function<ShowStep(const storage::PersistentStore &)> readBack;
};

struct LoaderOptions
{
    // Saving the token the refresh may have rotated; only a kind that must not
    // touch the token store turns it off.
    bool saveToken = true;
    // Reads what is stored for the owner, right after the mark is raised and before
    // the sign-in is looked at; the step it returns shows it. The read runs on the
    // database's writer behind the writes before it, so it never holds up the main
    // thread, and its step runs only while the load would still store.
    std::function<LoadResult::ShowStep(const storage::PersistentStore &)> showStored;
    // Sees a failure before the error policy; true keeps it from the policy.
    std::function<bool(const std::exception_ptr &)> dropError;
    // False for loads that report nothing (those asked for on demand, a corporation's
    // record): no failure reaches the error policy, and a success leaves the
    // character's error state as it is.
    bool reportsErrors = true;
};

using LoadBody = std::function<QCoro::Task<LoadResult>(LoadContext)>;

// How a load ended for its caller: the failure the error policy did not see (a load
// that reports nothing), for a caller that shows it; empty otherwise.
struct LoadOutcome
{
    std::exception_ptr unreported;
};

// What keeps a second load of the same kind and key from starting while one runs:
// a loading flag, or a key in a loading set. Empty parts do nothing.
struct LoadMark
{
    std::function<bool()> isRaised;
    std::function<void()> raise;
    // Called once on every way out after `raise`, which may be after the state is
    // gone: made with whileAlive().
    std::function<void()> lower;
};

// Whether a long run for one owner may still store what it got: the state lives, the
// owner was not removed (or removed and added again) since `generation`, the mode did
// not switch since the run began, and the run was not cancelled.
struct OwnerRun
{
    OwnerRun(AppState &app, ID ownerID, quint64 generation, common::CancelToken cancel = {})
        : state(&app)
        , ownerID(ownerID)
        , generation(generation)
        , epoch(app.modeEpoch())
        , cancel(std::move(cancel))
    {
    }

    QPointer<AppState> state;
    ID ownerID = 0;
    quint64 generation = 0;
    quint64 epoch = 0;
    common::CancelToken cancel;

    [[nodiscard]] bool isCurrent() const
    {
        return state && state->isOwnerCurrent(ownerID, generation) && state->isModeCurrent(epoch) && !cancel.isCancelled();
    }
};

// Whether a load of the whole application (not of one owner) may still store what it
// got after a wait: the state lives and is in the mode the load began in. The state
// leaves its mode as it starts closing, so a load resumed by its teardown stops too.
struct ModeRun
{
    explicit ModeRun(AppState &state)
        : state(&state)
        , epoch(state.modeEpoch())
    {
    }

    QPointer<AppState> state;
    quint64 epoch = 0;

    [[nodiscard]] bool isCurrent() const { return state && state->isModeCurrent(epoch); }
};

// Raises a mark for as long as it lives, so every way out lowers it.
class MarkRaised final
{
public:
    explicit MarkRaised(LoadMark mark);
    ~MarkRaised();
    MarkRaised(const MarkRaised &) = delete;
    MarkRaised &operator=(const MarkRaised &) = delete;

private:
    LoadMark m_mark;
};

// Every mark belongs to the state, and a load can end after the state is gone (a
// read on the database's writer or a worker finishes later): a mark's lowering then
// touches nothing. Nor once the mode has changed: the switch lowered every mark (a
// load of the old mode stores and asks nothing more, and must not keep the new mode's
// loads from running), and a load of the new mode may have raised it again since. This wraps
// `lower` so; a mark is made just before it is raised.
[[nodiscard]] std::function<void()> whileAlive(AppState &state, std::function<void()> lower);

// A loading flag of the whole application (not of one owner).
[[nodiscard]] LoadMark globalMark(AppState &state, common::Observed<bool> &flag);

// The owner's entry of a loading flag. When the owner was removed meanwhile, the flag
// is left alone on the way out: the removal dropped the entry, and a load of the owner
// added again may have raised it since.
[[nodiscard]] LoadMark flagMark(AppState &state, common::Observed<Flags> &flag, ID ownerID);

// The owner's key in a loading set, left alone on the way out as flagMark leaves a flag.
[[nodiscard]] LoadMark ownerKeyMark(AppState &state, common::Observed<IDSet> &set, ID ownerID);

// A key in a loading set, removed on every way out.
template<typename Key, common::ChangeTest Test>
[[nodiscard]] LoadMark keyMark(AppState &state, common::Observed<QSet<Key>, Test> &set, Key key)
{
    LoadMark mark;
    mark.isRaised = [&set, key] { return set.contains(key); };
    mark.raise = [&set, key] { set.insert(key); };
    mark.lower = whileAlive(state, [&set, key] { set.remove(key); });
    return mark;
}

// The one frame of every character and corporation load: skips in demo mode and
// while the mark is raised, raises it, returns quietly for a revoked or signed-out
// character, makes the token valid and saves it, lends it to every request of `body`
// (renewed when the server calls it expired), and stores the result only when the
// owner was not removed (nor, for a corporation, dropped) meanwhile and the mode did
// not change. A switch of the mode ends the requests in flight (AppState::setDemoMode),
// and from then on the load sends none: the new mode's load of the kind may already
// be walking the same list. A failure goes to the error policy under the signing character unless
// the options say otherwise; a renewal refused for good fails the load even when the
// body dropped the request that met it. The mark is lowered on every way out. Never
// throws.
QCoro::Task<LoadOutcome> runLoad(AppState &state, LoadTarget target, LoadMark mark, LoadBody body,
                                        LoaderOptions options = {});

// Saves `renewed`, made from `from`, unless the character was signed in again while it
// was made: the stored token then carries another refresh token, and the new sign-in
// (its scopes with it) must stay. Nor when the token is gone: a character removed
// meanwhile must not come back into the keyring.
void saveRenewal(AppState &state, const esi::EVEToken &from, const esi::EVEToken &renewed);

// A character's load of one kind, marked by its flag.
QCoro::Task<> runLoader(AppState &state, common::Observed<Flags> &flag, ID characterID, LoadBody body,
                        LoaderOptions options = {});

// A corporation's load of one kind, read with its director's sign-in and marked by
// the corporation's flag; nothing happens without a role that opens `kind`.
QCoro::Task<> runCorpLoader(AppState &state, common::Observed<Flags> &flag, records::EVECorporation corporation,
                            CorpData kind, LoadBody body);

// What a load lends the API client for its token (ESIService::lendBearer): the
// character's stored token, made valid again, or refreshed after the server refused
// it, and saved (when `saveToken`) while the character is still there. A character
// removed meanwhile, or a mode other than the one of `epoch`, ends the request with
// common::Cancelled before it is sent. The first revocation it meets is kept in
// `revocation` (when given), for a load whose body drops the failed request.
[[nodiscard]] std::function<QCoro::Task<QString>(std::optional<QString>)>
bearerRenewal(AppState &state, ID characterID, quint64 generation, quint64 epoch, bool saveToken,
              std::shared_ptr<std::exception_ptr> revocation = nullptr);

} // namespace app
