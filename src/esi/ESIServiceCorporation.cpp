#include "esi/ESIService.h"

#include "esi/ESIServicePaths.h"

// A registered corporation's data, read with its director's token.
namespace esi {

namespace {

std::function<ESIRequest(qint64)> pagedCorporationRoute(qint64 corporationID, QString rest, QString token, QString suffix = {})
{
    return [corporationID, rest = std::move(rest), token = std::move(token), suffix = std::move(suffix)](qint64 page) {
        return ESIRequest::get(paths::corporation(corporationID, rest + QString::number(page) + suffix)).bearer(token);
    };
}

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
    co_return co_await getList<ESICorpWalletRaw>(ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/wallets/"))).bearer(token));
}

QCoro::Task<ESIService::DivisionNames> ESIService::fetchCorporationDivisions(qint64 corporationID, QString token)
{
    const auto raw =
        co_await getObject<ESICorpDivisionsRaw>(ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/divisions/"))).bearer(token));
    co_return DivisionNames{divisionTable(raw.wallet), divisionTable(raw.hangar)};
}

QCoro::Task<std::vector<app::EVEWalletJournalEntry>> ESIService::fetchCorporationWalletJournal(qint64 corporationID, qint64 division, QString token,
                                                                                             qint64 sinceRefID)
{
    // Named first: GCC 12 destroys a lambda temporary of a co_await expression twice,
    // releasing its captured token one time too many.
    std::function<ESIRequest(qint64)> build = [corporationID, division, token](qint64 page) {
        return ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/wallets/%1/journal/?page=%2").arg(division).arg(page)))
            .bearer(token)
            .withCompatibilityDate();
    };
    co_return co_await journalPages(std::move(build), sinceRefID);
}

QCoro::Task<std::vector<ESIWalletTransactionRaw>> ESIService::fetchCorporationWalletTransactions(qint64 corporationID, qint64 division, QString token,
                                                                                                 qint64 fromID)
{
    QString path = paths::corporation(corporationID, QStringLiteral("/wallets/%1/transactions/").arg(division));
    if (fromID > 0)
        path += QStringLiteral("?from_id=%1").arg(fromID);
    co_return co_await getList<ESIWalletTransactionRaw>(ESIRequest::get(path).bearer(token).withCompatibilityDate());
}

QCoro::Task<std::vector<ESIContractItemRaw>> ESIService::fetchCorporationContractItems(qint64 corporationID, qint64 contractID, QString token)
{
    co_return co_await getList<ESIContractItemRaw>(
        ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/contracts/%1/items/").arg(contractID))).bearer(token));
}

QCoro::Task<std::vector<ESIContractBidRaw>> ESIService::fetchCorporationContractBids(qint64 corporationID, qint64 contractID, QString token)
{
    co_return co_await getList<ESIContractBidRaw>(
        ESIRequest::get(paths::corporation(corporationID, QStringLiteral("/contracts/%1/bids/").arg(contractID))).bearer(token));
}

QCoro::Task<std::vector<ESICorpMarketOrderRaw>> ESIService::fetchCorporationMarketOrders(qint64 corporationID, QString token)
{
    co_return co_await getPages<ESICorpMarketOrderRaw>(pagedCorporationRoute(corporationID, QStringLiteral("/orders/?page="), token));
}

QCoro::Task<std::vector<ESICorpIndustryJobRaw>> ESIService::fetchCorporationIndustryJobs(qint64 corporationID, QString token, bool includeCompleted)
{
    co_return co_await getPages<ESICorpIndustryJobRaw>(pagedCorporationRoute(
        corporationID, QStringLiteral("/industry/jobs/?page="), token, includeCompleted ? QStringLiteral("&include_completed=true") : QString()));
}

QCoro::Task<std::vector<ESIContractRaw>> ESIService::fetchCorporationContracts(qint64 corporationID, QString token)
{
    co_return co_await getPages<ESIContractRaw>(pagedCorporationRoute(corporationID, QStringLiteral("/contracts/?page="), token));
}

QCoro::Task<std::vector<ESIAssetRaw>> ESIService::fetchCorporationAssets(qint64 corporationID, QString token)
{
    co_return co_await getPages<ESIAssetRaw>(pagedCorporationRoute(corporationID, QStringLiteral("/assets/?page="), token));
}

} // namespace esi
