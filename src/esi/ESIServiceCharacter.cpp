#include "esi/ESIService.h"

#include "common/Dates.h"
#include "esi/ESIServicePaths.h"

// Character endpoints: attributes, implants, wallet, location, ship, clones, fatigue,
// wallet journal and transactions.
namespace esi {

namespace {

using common::json::Json;

// Attributes and fatigue decode straight into the application's records, whose
// dates the API writes with or without fractional seconds. They are turned into
// reference seconds first, which the records read without losing the fraction.
Json withLenientDates(Json json, std::initializer_list<const char *> keys)
{
    if (!json.is_object())
        return json;
    for (const char *key : keys) {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null())
            continue;
        if (!it->is_string())
            throw common::json::JsonError(std::string(key) + ": expected a date text");
        const QDateTime date = common::parseLenientDateOrThrow(QString::fromStdString(it->get<std::string>()));
        *it = common::toReferenceSeconds(date);
    }
    return json;
}

app::EVEWalletJournalEntry journalEntry(ESIWalletJournalEntry &&raw)
{
    std::optional<QString> reason;
    if (raw.reason && !raw.reason->isEmpty())
        reason = std::move(raw.reason);
    return {raw.id,        std::move(raw.date), std::move(raw.ref_type), raw.amount, raw.balance, std::move(raw.description),
            raw.first_party_id, raw.second_party_id, std::move(reason)};
}

} // namespace

QCoro::Task<app::EVECharacterAttributes> ESIService::fetchAttributes(qint64 characterID, QString token)
{
    const ESIResponse response = co_await perform(ESIRequest::get(paths::character(characterID, QStringLiteral("/attributes/"))).bearer(token));
    const Json json = withLenientDates(common::json::parse(response.body), {"last_remap_date", "accrued_remap_cooldown_date"});
    co_return app::EVECharacterAttributes::fromJson(json, app::JsonDates::ReferenceSeconds);
}

QCoro::Task<std::vector<qint64>> ESIService::fetchImplants(qint64 characterID, QString token)
{
    const ESIResponse response = co_await perform(ESIRequest::get(paths::character(characterID, QStringLiteral("/implants/"))).bearer(token));
    co_return wire::intList(common::json::parse(response.body), {});
}

QCoro::Task<double> ESIService::fetchWalletBalance(qint64 characterID, QString token)
{
    const ESIResponse response = co_await perform(ESIRequest::get(paths::character(characterID, QStringLiteral("/wallet/"))).bearer(token));
    co_return common::json::toDouble(common::json::parse(response.body));
}

QCoro::Task<ESILocationRaw> ESIService::fetchLocation(qint64 characterID, QString token)
{
    co_return co_await getObject<ESILocationRaw>(ESIRequest::get(paths::character(characterID, QStringLiteral("/location/"))).bearer(token));
}

QCoro::Task<ESIShipRaw> ESIService::fetchShip(qint64 characterID, QString token)
{
    co_return co_await getObject<ESIShipRaw>(ESIRequest::get(paths::character(characterID, QStringLiteral("/ship/"))).bearer(token));
}

QCoro::Task<ESIClonesRaw> ESIService::fetchClones(qint64 characterID, QString token)
{
    co_return co_await getObject<ESIClonesRaw>(ESIRequest::get(paths::character(characterID, QStringLiteral("/clones/"))).bearer(token));
}

QCoro::Task<app::EVECharacterFatigue> ESIService::fetchFatigue(qint64 characterID, QString token)
{
    const ESIResponse response = co_await perform(ESIRequest::get(paths::character(characterID, QStringLiteral("/fatigue/"))).bearer(token));
    const Json json =
        withLenientDates(common::json::parse(response.body), {"jump_fatigue_expire_date", "last_jump_date", "last_update_date"});
    co_return app::EVECharacterFatigue::fromJson(json, app::JsonDates::ReferenceSeconds);
}

QCoro::Task<std::vector<app::EVEWalletJournalEntry>> ESIService::journalPages(std::function<ESIRequest(qint64 page)> build, qint64 sinceRefID)
{
    std::vector<app::EVEWalletJournalEntry> out;
    co_await forEachPage(std::move(build), [&out, sinceRefID](const QByteArray &body) {
        for (ESIWalletJournalEntry &entry : wire::decodeList<ESIWalletJournalEntry>(body)) {
            if (entry.id <= sinceRefID)
                return false; // the caller already holds this one and everything older
            out.push_back(journalEntry(std::move(entry)));
        }
        return true;
    });
    co_return out;
}

QCoro::Task<std::vector<app::EVEWalletJournalEntry>> ESIService::fetchWalletJournal(qint64 characterID, QString token, qint64 sinceRefID)
{
    // The unversioned route, with no "/" before the query.
    co_return co_await journalPages(
        [characterID, token](qint64 page) {
            return ESIRequest::get(QStringLiteral("/characters/%1/wallet/journal?page=%2").arg(characterID).arg(page))
                .bearer(token)
                .withCompatibilityDate();
        },
        sinceRefID);
}

QCoro::Task<std::vector<ESIWalletTransactionRaw>> ESIService::fetchWalletTransactions(qint64 characterID, QString token, qint64 fromID)
{
    QString path = QStringLiteral("/characters/%1/wallet/transactions/").arg(characterID);
    if (fromID > 0)
        path += QStringLiteral("?from_id=%1").arg(fromID);
    co_return co_await getList<ESIWalletTransactionRaw>(ESIRequest::get(path).bearer(token).withCompatibilityDate());
}

} // namespace esi
