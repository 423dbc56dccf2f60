#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "sync/CorporationAccess.h"
#include "sync/LoaderFrame.h"

namespace app {

// Where a corporation loader's requests go: the corporation, read with its
// director's token, valid when the load began.
struct CorpLoadContext
{
    ID corporationID = 0;
    ID directorID = 0;
    QString accessToken;
};

using CorpLoadBody = std::function<QCoro::Task<LoadResult>(CorpLoadContext)>;
using CorpFinish = void (AppState::*)(ID);

// The frame of the corporation loaders: skips in demo mode, without a role that opens
// `kind`, and while the same kind loads for the corporation; raises the flag (lowered
// by `finish` on every way out); returns quietly for a revoked or signed-out director;
// makes the token valid and saves it; runs `body`. A corporation no longer registered
// when the requests end keeps nothing and reports nothing, so a removed director's
// data does not come back. Failures count against the director. Never throws.
QCoro::Task<> runCorpLoader(AppState &state, common::Observed<Flags> &flag, records::EVECorporation corporation,
                            CorpData kind, CorpLoadBody body, CorpFinish finish);

// The director's valid access token for the on-demand loads, saved when the refresh
// rotated it; nothing for a revoked or signed-out director. Throws when the refresh fails.
QCoro::Task<std::optional<QString>> directorAccessToken(AppState &state, ID directorID);

} // namespace app
