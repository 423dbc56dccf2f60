/*
 * Fetches one contract's items or bids, choosing the character or corporation endpoint from
 * `target.isCorporation`. It builds the records and returns a LoadResult whose store step puts
 * them into contractItems or contractBids under the contract ID. loadContractDetail is the shared
 * path: it returns at once when that map already has the contract, and otherwise runs the chosen
 * body through runLoad with the matching per-contract loading mark. The four AppState methods only
 * choose the target and the detail.
 */
#include "app/AppState.h"

#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "sync/LoaderFrame.h"
#include "sync/RecordBuilders.h"

// The items and bids of one contract, fetched when its sheet opens, at most once per
// contract and run, for a character's contract or a corporation's (read with the
// director's sign-in). They report nothing: the sheet offers them again the next time
// it opens.

namespace app {

namespace {

enum class Detail { Items, Bids };

QCoro::Task<LoadResult> fetchContractItems(AppState *state, LoadTarget target, ID contractID, LoadContext context)
{
    esi::ESIService &esi = state->esi();
    auto fetching = target.isCorporation ? esi.fetchCorporationContractItems(target.ownerID, contractID, context.accessToken)
                                         : esi.fetchContractItems(target.ownerID, contractID, context.accessToken);
    const std::vector<esi::ESIContractItemRaw> raw = co_await std::move(fetching);
    // The built list is held by a shared pointer, so the store step captures a pointer instead of
    // the list itself.
    auto items = std::make_shared<std::vector<records::EVEContractItem>>(makeContractItems(raw, state->sde().tables().typeInfo()));
    LoadResult result;
    result.store = [state, contractID, items] {
        state->contractItems.setAt(contractID, *items);
    };
    co_return result;
}

QCoro::Task<LoadResult> fetchContractBids(AppState *state, LoadTarget target, ID contractID, LoadContext context)
{
    esi::ESIService &esi = state->esi();
    auto fetching = target.isCorporation ? esi.fetchCorporationContractBids(target.ownerID, contractID, context.accessToken)
                                         : esi.fetchContractBids(target.ownerID, contractID, context.accessToken);
    std::vector<esi::ESIContractBidRaw> raw = co_await std::move(fetching);
    // Bidder IDs are gathered once each, in first-seen order, and IDs of zero or below are
    // skipped, so the resolver is asked only about real, distinct bidders.
    QList<qint64> bidders;
    for (const esi::ESIContractBidRaw &bid : raw)
        if (bid.bidder_id > 0 && !bidders.contains(bid.bidder_id))
            bidders.append(bid.bidder_id);
    auto resolving = state->nameResolver().resolveNames(bidders);
    const NameTable names = co_await std::move(resolving);
    auto bids = std::make_shared<std::vector<records::EVEContractBid>>(makeContractBids(std::move(raw), names));
    LoadResult result;
    result.store = [state, contractID, bids] {
        state->contractBids.setAt(contractID, *bids);
    };
    co_return result;
}

QCoro::Task<> loadContractDetail(AppState &state, LoadTarget target, ID contractID, Detail detail)
{
    const bool items = detail == Detail::Items;
    // This presence check is made before any fetch, so a contract whose detail is already stored
    // costs no request.
    if (items ? state.contractItems.contains(contractID) : state.contractBids.contains(contractID))
        co_return;
    LoaderOptions options;
    // A failed detail load raises no error report.
    options.reportsErrors = false;
    AppState *self = &state;
    // Both branches are wrapped in LoadBody so the conditional expression has one type; each
    // lambda captures the state pointer, the target and the contract ID by value.
    LoadBody body = items ? LoadBody([self, target, contractID](LoadContext context) {
        return fetchContractItems(self, target, contractID, std::move(context));
    })
                          : LoadBody([self, target, contractID](LoadContext context) {
                                return fetchContractBids(self, target, contractID, std::move(context));
                            });
    // The loading mark is keyed by contract ID in the map for the chosen detail; the load's own
    // result is discarded.
    auto loading = runLoad(state, target, keyMark(state, items ? state.loadingContractItems : state.loadingContractBids, contractID),
                           std::move(body), std::move(options));
    (void)co_await std::move(loading);
}

} // namespace

QCoro::Task<> AppState::loadContractItems(records::EVECharacter character, ID contractID)
{
    return loadContractDetail(*this, LoadTarget::character(character.id), contractID, Detail::Items);
}

QCoro::Task<> AppState::loadContractBids(records::EVECharacter character, ID contractID)
{
    return loadContractDetail(*this, LoadTarget::character(character.id), contractID, Detail::Bids);
}

QCoro::Task<> AppState::loadCorpContractItems(records::EVECorporation corporation, ID contractID)
{
    return loadContractDetail(*this, LoadTarget::corporation(corporation), contractID, Detail::Items);
}

QCoro::Task<> AppState::loadCorpContractBids(records::EVECorporation corporation, ID contractID)
{
    return loadContractDetail(*this, LoadTarget::corporation(corporation), contractID, Detail::Bids);
}

} // namespace app
