/*
 * Fetches a character's own ESI data and turns most answers into the application's records. Some
 * answers decode through getObject or getList. Attributes, implants, wallet and fatigue instead
 * take the raw response from perform and decode its body in a lambda handed to decoded.
 * Corporation and alliance names come from the caller's resolveNames; skill names, groups and
 * attributes come from static-data tables passed in by value. The journal walks pages through
 * forEachPage and stops at the first entry the caller already holds.
 */
#include "esi/ESIService.h"

#include <algorithm>

#include "common/Dates.h"
#include "esi/ESIServicePaths.h"
#include "staticdata/SDETables.h"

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
    // A body that is not an object passes through unchanged.
    if (!json.is_object())
        return json;
    for (const char *key : keys) {
        const auto it = json.find(key);
        // Absent or null date keys are left as they are.
        if (it == json.end() || it->is_null())
            continue;
        // Any other JSON type throws a JsonError naming the key.
        if (!it->is_string())
            throw common::json::JsonError(std::string(key) + ": expected a date text");
        // An unreadable date text throws here. A readable one replaces the string in place with
        // its reference-seconds number.
        const QDateTime date = common::parseLenientDateOrThrow(QString::fromStdString(it->get<std::string>()));
        *it = common::toReferenceSeconds(date);
    }
    return json;
}

records::EVEWalletJournalEntry journalEntry(ESIWalletJournalEntry &&raw)
{
    // An empty reason becomes no reason, so the record sees an empty string and a missing one the
    // same way.
    std::optional<QString> reason;
    if (raw.reason && !raw.reason->isEmpty())
        reason = std::move(raw.reason);
    return {raw.id,        std::move(raw.date), std::move(raw.ref_type), raw.amount, raw.balance, std::move(raw.description),
            raw.first_party_id, raw.second_party_id, std::move(reason)};
}

} // namespace

QCoro::Task<records::EVECharacter> ESIService::fetchCharacter(qint64 characterID, QString token, ResolveNames resolveNames)
{
    auto pending = getObject<ESICharacterPublic>(ESIRequest::get(paths::character(characterID, QStringLiteral("/"))).bearer(token));
    const auto raw = co_await std::move(pending);
    records::EVECharacter character;
    character.id = characterID; // the body carries no ID
    character.name = raw.name;
    character.corporationID = raw.corporation_id;
    character.securityStatus = raw.security_status;
    character.birthday = raw.birthday;

    // Collects at most two IDs so one resolveNames call covers both. With neither, no lookup runs
    // and both names stay unset.
    QList<qint64> ids;
    if (raw.corporation_id)
        ids.append(*raw.corporation_id);
    if (raw.alliance_id)
        ids.append(*raw.alliance_id);
    if (ids.isEmpty())
        co_return character;
    auto pending2 = resolveNames(ids);

    // An ID missing from the resolved names leaves that name unset rather than empty.
    const QHash<qint64, QString> names = co_await std::move(pending2);
    if (raw.corporation_id && names.contains(*raw.corporation_id))
        character.corporationName = names.value(*raw.corporation_id);
    // allianceID is set only when the body has one, while corporationID was copied above as the
    // optional it is.
    if (raw.alliance_id) {
        character.allianceID = raw.alliance_id;
        if (names.contains(*raw.alliance_id))
            character.allianceName = names.value(*raw.alliance_id);
    }
    co_return character;
}

QCoro::Task<records::EVESkillsData> ESIService::fetchSkills(qint64 characterID, QString token, QHash<qint64, staticdata::TypeInfo> typeInfo)
{
    auto pending = getObject<ESISkillsResponse>(ESIRequest::get(paths::character(characterID, QStringLiteral("/skills/"))).bearer(token));
    ESISkillsResponse raw = co_await std::move(pending);
    records::EVESkillsData data;
    data.skills.reserve(raw.skills.size());
    for (const ESISkill &skill : raw.skills) {
        const auto info = typeInfo.constFind(skill.skill_id);
        const bool known = info != typeInfo.constEnd();
        // A skill missing from typeInfo still appears, as "Unknown Skill" in group "Other".
        data.skills.push_back({skill.skill_id, known ? info->name : QStringLiteral("Unknown Skill"), known ? info->group : QStringLiteral("Other"),
                               skill.skillpoints_in_skill, skill.trained_skill_level, skill.active_skill_level});
    }
    // The stable sort keeps the API's order among skills of equal name.
    std::stable_sort(data.skills.begin(), data.skills.end(), [](const records::EVESkill &a, const records::EVESkill &b) { return a.name < b.name; });
    data.totalSP = raw.total_sp;
    // An absent unallocated_sp counts as 0.
    data.unallocatedSP = raw.unallocated_sp.value_or(0);
    co_return data;
}

QCoro::Task<std::vector<records::EVESkillQueueItem>> ESIService::fetchSkillQueue(qint64 characterID, QString token,
                                                                                 QHash<qint64, staticdata::TypeInfo> typeInfo,
                                                                                 QHash<qint64, staticdata::SkillAttributes> skillAttrs)
{
    auto pending = getList<ESISkillQueueItem>(ESIRequest::get(paths::character(characterID, QStringLiteral("/skillqueue/"))).bearer(token));
    auto raw = co_await std::move(pending);
    // Orders the queue by queue_position; equal positions keep their arrival order.
    std::stable_sort(raw.begin(), raw.end(), [](const ESISkillQueueItem &a, const ESISkillQueueItem &b) { return a.queue_position < b.queue_position; });
    std::vector<records::EVESkillQueueItem> queue;
    queue.reserve(raw.size());
    for (const ESISkillQueueItem &item : raw) {
        const auto info = typeInfo.constFind(item.skill_id);
        // value() gives a default SkillAttributes for a skill without an entry, so its attributes
        // come from that default.
        const auto attributes = skillAttrs.value(item.skill_id);
        records::EVESkillQueueItem out;
        // The queue position serves as the item's ID.
        out.id = item.queue_position;
        out.skillID = item.skill_id;
        out.skillName = info != typeInfo.constEnd() ? info->name : QStringLiteral("Unknown Skill");
        out.finishedLevel = item.finished_level;
        out.startDate = item.start_date;
        out.finishDate = item.finish_date;
        // Missing SP figures become 0.
        out.trainingStartSP = item.training_start_sp.value_or(0);
        out.levelEndSP = item.level_end_sp.value_or(0);
        out.levelStartSP = item.level_start_sp.value_or(0);
        out.primaryAttr = attributes.primary;
        out.secondaryAttr = attributes.secondary;
        queue.push_back(std::move(out));
    }
    co_return queue;
}

QCoro::Task<records::EVECharacterAttributes> ESIService::fetchAttributes(qint64 characterID, QString token)
{
    auto pending = perform(ESIRequest::get(paths::character(characterID, QStringLiteral("/attributes/"))).bearer(token));
    const ESIResponse response = co_await std::move(pending);
    // The date keys are converted before fromJson, which then reads them as reference seconds.
    co_return decoded(response, [](const QByteArray &body) {
        const Json json = withLenientDates(common::json::parse(body), {"last_remap_date", "accrued_remap_cooldown_date"});
        return records::EVECharacterAttributes::fromJson(json, records::JsonDates::ReferenceSeconds);
    });
}

QCoro::Task<std::vector<qint64>> ESIService::fetchImplants(qint64 characterID, QString token)
{
    auto pending = perform(ESIRequest::get(paths::character(characterID, QStringLiteral("/implants/"))).bearer(token));
    const ESIResponse response = co_await std::move(pending);
    co_return decoded(response, [](const QByteArray &body) { return wire::intList(common::json::parse(body), {}); });
}

QCoro::Task<double> ESIService::fetchWalletBalance(qint64 characterID, QString token)
{
    auto pending = perform(ESIRequest::get(paths::character(characterID, QStringLiteral("/wallet/"))).bearer(token));
    const ESIResponse response = co_await std::move(pending);
    // The wallet body is a bare number, not an object.
    co_return decoded(response, [](const QByteArray &body) { return common::json::toDouble(common::json::parse(body)); });
}

QCoro::Task<ESILocationRaw> ESIService::fetchLocation(qint64 characterID, QString token)
{
    auto pending = getObject<ESILocationRaw>(ESIRequest::get(paths::character(characterID, QStringLiteral("/location/"))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<ESIShipRaw> ESIService::fetchShip(qint64 characterID, QString token)
{
    auto pending = getObject<ESIShipRaw>(ESIRequest::get(paths::character(characterID, QStringLiteral("/ship/"))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<ESIClonesRaw> ESIService::fetchClones(qint64 characterID, QString token)
{
    auto pending = getObject<ESIClonesRaw>(ESIRequest::get(paths::character(characterID, QStringLiteral("/clones/"))).bearer(token));
    co_return co_await std::move(pending);
}

QCoro::Task<records::EVECharacterFatigue> ESIService::fetchFatigue(qint64 characterID, QString token)
{
    auto pending = perform(ESIRequest::get(paths::character(characterID, QStringLiteral("/fatigue/"))).bearer(token));
    const ESIResponse response = co_await std::move(pending);
    co_return decoded(response, [](const QByteArray &body) {
        const Json json = withLenientDates(common::json::parse(body), {"jump_fatigue_expire_date", "last_jump_date", "last_update_date"});
        return records::EVECharacterFatigue::fromJson(json, records::JsonDates::ReferenceSeconds);
    });
}

QCoro::Task<std::vector<records::EVEWalletJournalEntry>> ESIService::journalPages(std::function<ESIRequest(qint64 page)> build, qint64 sinceRefID)
{
    std::vector<records::EVEWalletJournalEntry> out;
    // The callback gets each page's number and body; returning false stops the walk.
    auto paging = forEachPage(std::move(build), [&out, sinceRefID](qint64 page, const QByteArray &body) {
        // If page 1 is delivered again, the entries gathered before are dropped rather than kept
        // twice.
        if (page == 1)
            out.clear();
        // With sinceRefID 100 and a page of IDs 105, 103, 100, 98, the entries 105 and 103 are
        // kept and the walk stops at 100.
        for (ESIWalletJournalEntry &entry : wire::decodeList<ESIWalletJournalEntry>(body)) {
            if (entry.id <= sinceRefID)
                return false; // the caller already holds this one and everything older
            out.push_back(journalEntry(std::move(entry)));
        }
        return true;
    });
    // out is captured by reference, so the paging must finish here, before out is returned.
    co_await std::move(paging);
    co_return out;
}

QCoro::Task<std::vector<records::EVEWalletJournalEntry>> ESIService::fetchWalletJournal(qint64 characterID, QString token, qint64 sinceRefID)
{
    // The unversioned route, with no "/" before the query.
    // Named first: GCC 12 can destroy temporaries of a co_await expression twice, and
    // this one holds the token.
    auto pages = journalPages(
        [characterID, token](qint64 page) {
            // The token is copied into the lambda, so every page request carries it.
            return ESIRequest::get(QStringLiteral("/characters/%1/wallet/journal?page=%2").arg(characterID).arg(page))
                .bearer(token)
                .withCompatibilityDate();
        },
        sinceRefID);
    co_return co_await std::move(pages);
}

QCoro::Task<std::vector<ESIWalletTransactionRaw>> ESIService::fetchWalletTransactions(qint64 characterID, QString token, qint64 fromID)
{
    QString path = QStringLiteral("/characters/%1/wallet/transactions/").arg(characterID);
    // A fromID of 0 or below sends no from_id at all; a fromID of 5 gives "?from_id=5".
    if (fromID > 0)
        path += QStringLiteral("?from_id=%1").arg(fromID);
    // One GET, not paged, also sent with the compatibility date.
    auto pending = getList<ESIWalletTransactionRaw>(ESIRequest::get(path).bearer(token).withCompatibilityDate());
    co_return co_await std::move(pending);
}

} // namespace esi
