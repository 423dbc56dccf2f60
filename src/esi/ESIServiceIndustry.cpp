#include "esi/ESIService.h"

#include <algorithm>
#include <stdexcept>

#include "esi/ESIServicePaths.h"

// Industry jobs, planetary colonies, killmails and the mining ledger.
namespace esi {

namespace {

// Killmail hashes come from the API and from the killboard and go into the path:
// only hexadecimal digits may, so no other text can reshape the address.
bool isHexadecimal(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

} // namespace

QCoro::Task<std::vector<ESIIndustryJobRaw>> ESIService::fetchIndustryJobs(qint64 characterID, QString token, bool includeCompleted)
{
    QString path = paths::character(characterID, QStringLiteral("/industry/jobs/"));
    if (includeCompleted)
        path += QStringLiteral("?include_completed=true");
    auto pending = getList<ESIIndustryJobRaw>(ESIRequest::get(path).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIPlanetSummaryRaw>> ESIService::fetchPlanets(qint64 characterID, QString token)
{
    auto pending = getList<ESIPlanetSummaryRaw>(ESIRequest::get(paths::character(characterID, QStringLiteral("/planets/"))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<ESIPlanetLayoutRaw> ESIService::fetchPlanetLayout(qint64 characterID, qint64 planetID, QString token)
{
    auto pending = getObject<ESIPlanetLayoutRaw>(
        ESIRequest::get(paths::character(characterID, QStringLiteral("/planets/%1/").arg(planetID))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIKillmailSummaryRaw>> ESIService::fetchRecentKillmails(qint64 characterID, QString token, qint64 sinceKillmailID)
{
    std::vector<ESIKillmailSummaryRaw> out;
    // The task is named first: GCC 12 destroys the temporaries of a co_await
    // expression twice when the awaited task throws, and these hold the token.
    auto paging = forEachPage(
        [characterID, token](qint64 page) {
            return ESIRequest::get(paths::character(characterID, QStringLiteral("/killmails/recent/?page=%1").arg(page))).bearer(token);
        },
        [&out, sinceKillmailID](qint64 page, const QByteArray &body) {
            if (page == 1)
                out.clear();
            for (ESIKillmailSummaryRaw &summary : wire::decodeList<ESIKillmailSummaryRaw>(body)) {
                if (summary.killmail_id <= sinceKillmailID)
                    return false; // known already, and so is everything after it
                out.push_back(std::move(summary));
            }
            return true;
        });
    co_await std::move(paging);
    co_return out;
}

QCoro::Task<ESIKillmailRaw> ESIService::fetchKillmail(qint64 killmailID, QString hash)
{
    if (!isHexadecimal(hash))
        throw std::invalid_argument("Killmail hash is not hexadecimal: " + hash.left(80).toStdString());
    auto pending = getObject<ESIKillmailRaw>(ESIRequest::get(QStringLiteral("/latest/killmails/%1/%2/").arg(killmailID).arg(hash)));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<ESIMiningEntryRaw>> ESIService::fetchMiningLedger(qint64 characterID, QString token)
{
    // A named value: GCC 12 destroys a closure built inside a co_await expression
    // twice, releasing the captured token once too often.
    std::function<ESIRequest(qint64)> build = [characterID, token](qint64 page) {
        return ESIRequest::get(paths::character(characterID, QStringLiteral("/mining/?page=%1").arg(page))).bearer(token).withCompatibilityDate();
    };
    auto pages = getPages<ESIMiningEntryRaw>(std::move(build));
    co_return co_await std::move(pages);
}

} // namespace esi
