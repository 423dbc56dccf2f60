/*
 * Fetches a corporation's wallets, divisions, wallet journal and transactions, contracts with
 * their items and bids, market orders, industry jobs and assets, each request carrying the
 * caller's bearer token. Every method builds a route with paths::corporation and hands it to one
 * of ESIService's getters: getObject for a single record, getList for an unpaged list, getPages or
 * journalPages for paged routes. Paged routes take a closure that turns a page number into a
 * request, mostly built by pagedCorporationRoute. Each method names its pending task before
 * awaiting it and passes the result on unchanged, except for the divisions, which are reshaped
 * into name tables.
 */
#include "esi/ESIService.h"

#include "esi/ESIServicePaths.h"

// A registered corporation's data, read with its director's token.
namespace esi {

namespace {

// Builds the page closure for a paged route as rest + page number + suffix, so rest must end in
// "?page=" and any suffix must start with "&". For example, rest "/orders/?page=" and page 3 give
// "/latest/corporations/<id>/orders/?page=3". The closure owns moved copies of rest, token and
// suffix, so it stays usable after the caller's arguments are gone.
std::function<ESIRequest(qint64)> pagedCorporationRoute(qint64 corporationID, QString rest, QString token, QString suffix = {})
{
    return [corporationID, rest = std::move(rest), token = std::move(token), suffix = std::move(suffix)](qint64 page) {
        return ESIRequest::get(paths::corporation(corporationID, rest + QString::number(page) + suffix)).bearer(token);
    };
}

// Maps a division number to its name. An absent list gives an empty table, and a division with no
// name or an empty name is left out, so callers find no entry rather than a blank. If a number
// repeats, QHash::insert replaces the earlier name, so the last one wins.
QHash<qint64, QString> divisionTable(const std::optional<std::vector<ESICorpDivisionsRaw::Division>> &divisions)
{
    QHash<qint64, QString> names;
    if (!divisions)
        return names;
    for (const auto &division : *divisions) {
        if (division.name && !division.name->isEmpty())
            names.insert(division.division, *division.name);
    }
    return names;
}

} // namespace

QCoro::Task<std::vector<ESICorpWalletRaw>> ESIService::fetchCorporationWallets(qint64 corporationID, QString token)
{
    // A single unpaged request: whatever the one answer holds is the whole list.
    auto pending = getList<ESICorpWalletRaw>(ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/wallets/"))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<ESIService::DivisionNames> ESIService::fetchCorporationDivisions(qint64 corporationID, QString token)
{
    auto pending = getObject<ESICorpDivisionsRaw>(ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/divisions/"))).bearer(token));
    const auto raw = co_await std::move(pending);
    // The wallet table is built first and the hangar table second, in the member order of
    // DivisionNames.
    co_return DivisionNames{divisionTable(raw.wallet), divisionTable(raw.hangar)};
}

QCoro::Task<std::vector<records::EVEWalletJournalEntry>> ESIService::fetchCorporationWalletJournal(qint64 corporationID, qint64 division, QString token,
                                                                                             qint64 sinceRefID)
{
    // Builds its own closure instead of using pagedCorporationRoute, because this route also needs
    // the compatibility-date header. sinceRefID is handed on to journalPages together with the
    // closure.
    auto pending = journalPages(
        [corporationID, division, token](qint64 page) {
            return ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/wallets/%1/journal/?page=%2").arg(division).arg(page)))
                .bearer(token)
                .withCompatibilityDate();
        },
        sinceRefID);
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIWalletTransactionRaw>> ESIService::fetchCorporationWalletTransactions(qint64 corporationID, qint64 division, QString token,
                                                                                                 qint64 fromID)
{
    // The division is a path segment, so each division has its own transaction list.
    QString path = paths::corporation(corporationID, QStringLiteral("/wallets/%1/transactions/").arg(division));
    // When fromID is zero or negative, no from_id is sent, so the route's own starting point
    // applies.
    if (fromID > 0)
        path += QStringLiteral("?from_id=%1").arg(fromID);
    auto pending = getList<ESIWalletTransactionRaw>(ESIRequest::get(path).bearer(token).withCompatibilityDate());
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIContractItemRaw>> ESIService::fetchCorporationContractItems(qint64 corporationID, qint64 contractID, QString token)
{
    auto pending = getList<ESIContractItemRaw>(
        ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/contracts/%1/items/").arg(contractID))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIContractBidRaw>> ESIService::fetchCorporationContractBids(qint64 corporationID, qint64 contractID, QString token)
{
    auto pending = getList<ESIContractBidRaw>(
        ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/contracts/%1/bids/").arg(contractID))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESICorpMarketOrderRaw>> ESIService::fetchCorporationMarketOrders(qint64 corporationID, QString token)
{
    auto pending = getPages<ESICorpMarketOrderRaw>(pagedCorporationRoute(corporationID, QStringLiteral("/orders/?page="), token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESICorpIndustryJobRaw>> ESIService::fetchCorporationIndustryJobs(qint64 corporationID, QString token, bool includeCompleted)
{
    auto pending = getPages<ESICorpIndustryJobRaw>(pagedCorporationRoute(
        corporationID, QStringLiteral("/industry/jobs/?page="), token, includeCompleted ? QStringLiteral("&include_completed=true") : QString()));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIContractRaw>> ESIService::fetchCorporationContracts(qint64 corporationID, QString token)
{
    auto pending = getPages<ESIContractRaw>(pagedCorporationRoute(corporationID, QStringLiteral("/contracts/?page="), token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIAssetRaw>> ESIService::fetchCorporationAssets(qint64 corporationID, QString token)
{
    auto pending = getPages<ESIAssetRaw>(pagedCorporationRoute(corporationID, QStringLiteral("/assets/?page="), token));
    co_return co_await std::move(pending);
}

} // namespace esi
