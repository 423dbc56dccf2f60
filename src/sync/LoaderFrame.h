#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "app/AppState.h"

namespace app {

// Where a loader's requests go: the character and a token that was valid when the
// load began. A body that writes anything before it returns (a value it must show
// at once) checks `generation` first, as the frame does before storing.
struct LoadContext
{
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
};

struct LoaderOptions
{
    // Saving the token the refresh may have rotated; only a kind that must not
    // touch the token store turns it off.
    bool saveToken = true;
    // Runs right after the flag is raised, before the sign-in is looked at.
    std::function<void()> beforeToken;
    // An error this returns true for ends the load without a report.
    std::function<bool(const std::exception_ptr &)> dropError;
};

using LoadBody = std::function<QCoro::Task<LoadResult>(LoadContext)>;

// The frame every per-character loader shares: skips in demo mode and while the
// same kind loads for the character, raises the flag, returns quietly for a
// revoked or signed-out character, makes the token valid and saves it, runs `body`,
// and stores its result only when the character was not removed meanwhile. Every
// failure goes to the error policy; the flag is lowered on every way out. Never
// throws.
QCoro::Task<> runLoader(AppState &state, common::Observed<Flags> &flag, ID characterID, LoadBody body,
                        LoaderOptions options = {});

// What a load lends the API client for its token (ESIService::lendBearer): the
// character's stored token, made valid again, or refreshed after the server refused
// it, and saved (when `saveToken`) while the character is still there. A character
// removed meanwhile ends the request with common::Cancelled.
[[nodiscard]] std::function<QCoro::Task<QString>(std::optional<QString>)> bearerRenewal(AppState &state, ID characterID,
                                                                                         quint64 generation, bool saveToken);

// Raises a per-character flag for as long as it lives. When the character was
// removed meanwhile, the flag is left alone on the way out: the removal dropped the
// entry, and a load of the character added again may have raised it since.
class FlagRaised final
{
public:
    FlagRaised(const AppState &state, common::Observed<Flags> &flag, ID id);
    ~FlagRaised();
    FlagRaised(const FlagRaised &) = delete;
    FlagRaised &operator=(const FlagRaised &) = delete;

private:
    const AppState &m_state;
    common::Observed<Flags> &m_flag;
    ID m_id;
    quint64 m_generation;
};

} // namespace app
