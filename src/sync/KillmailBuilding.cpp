/*
 * Converts fetched killmail wire records into application records and runs the steps the loader
 * and the stub promotion share around that conversion. buildKillmail fills a record from a
 * KillmailContext of static data, resolved names, tickers and prices, using participant,
 * flattenKillmailItems and marketValue. nameAndBuild gathers IDs through KillmailIDs, awaits the
 * name and ticker lookups, then fills the context and builds each killmail. fetchKillmailDetails
 * starts one fetchOne per reference under the shared fetch slots, and storeBuiltKillmails saves,
 * merges into memory, then rereads the stubs through showStoredStubs. The coroutines check the run
 * around their awaits and stop with an empty or false result once it has ended or the state is
 * gone.
 */
#include "sync/KillmailBuilding.h"

#include <algorithm>

#include <QFuture>
#include <QPointer>

#include <QCoro/QCoroFuture>

#include "app/AppState.h"
#include "common/AwaitAll.h"
#include "common/Dates.h"
#include "esi/ESIService.h"
#include "staticdata/SDEService.h"
#include "storage/NameResolver.h"
#include "storage/PersistentStore.h"
#include "storage/ReadBehindWrites.h"
#include "sync/LoaderFrame.h"

namespace syncing {

namespace {

// hasFallbackNames looks for exactly this text, so a ship type missing from the static data must
// get this name and nothing else.
const QString UnknownShip = QStringLiteral("Unknown Ship");
// A missing item type reads as this prefix plus its ID, e.g. "Type 1234", which hasFallbackNames
// detects by prefix.
const QString TypePrefix = QStringLiteral("Type ");

// Empty both when no ID is given and when the table lacks the ID, so an absent alliance and an
// unresolved one read the same.
std::optional<QString> lookup(const QHash<qint64, QString> &table, const std::optional<qint64> &id)
{
    if (!id)
        return std::nullopt;
    const auto found = table.constFind(*id);
    if (found == table.cend())
        return std::nullopt;
    return *found;
}

// An attacker without a ship arrives here as type 0 from buildKillmail and reads UnknownShip
// unless the table holds 0.
QString shipName(const TypeTable &typeInfo, qint64 typeID)
{
    const auto found = typeInfo.constFind(typeID);
    return found == typeInfo.cend() ? UnknownShip : found->name;
}

// KillmailIDs asks for no faction IDs, so factionName depends on what the names lookup happens to
// return; tickers are looked up for corporations and alliances only.
records::EVEKillmail::Participant participant(const std::optional<qint64> &characterID,
                                          const std::optional<qint64> &corporationID,
                                          const std::optional<qint64> &allianceID,
                                          const std::optional<qint64> &factionID, qint64 shipTypeID,
                                          const KillmailContext &context)
{
    records::EVEKillmail::Participant p;
    p.characterID = characterID;
    p.characterName = lookup(context.names, characterID);
    p.corporationID = corporationID;
    p.corporationName = lookup(context.names, corporationID);
    p.corporationTicker = lookup(context.tickers, corporationID);
    p.allianceID = allianceID;
    p.allianceName = lookup(context.names, allianceID);
    p.allianceTicker = lookup(context.tickers, allianceID);
    p.factionID = factionID;
    p.factionName = lookup(context.names, factionID);
    p.shipTypeID = shipTypeID;
    p.shipTypeName = shipName(context.typeInfo, shipTypeID);
    return p;
}

// A miss leaves the stored text untouched, so a name found once survives static data that later
// lacks the type.
void refreshName(QString &name, qint64 typeID, const TypeTable &typeInfo)
{
    const auto found = typeInfo.constFind(typeID);
    if (found != typeInfo.cend())
        name = found->name;
}

} // namespace

void flattenKillmailItems(const std::optional<std::vector<esi::ESIKillmailRaw::Victim::Item>> &items,
                          std::vector<records::EVEKillmail::Item> &out, const TypeTable &typeInfo)
{
    // The wire record refuses nesting deeper than Item::MaxNesting, so the recursion is bounded.
    if (!items)
        return;
    // Each item is pushed before its nested contents are recursed into, e.g. a container holding
    // two charges gives [container, charge, charge].
    for (const auto &wire : *items) {
        records::EVEKillmail::Item item;
        item.typeID = wire.item_type_id;
        const auto found = typeInfo.constFind(wire.item_type_id);
        // This fallback text is what hasFallbackNames later uses to trigger a full refetch.
        item.typeName = found != typeInfo.cend() ? found->name : TypePrefix + QString::number(wire.item_type_id);
        item.flag = wire.flag;
        // Absent quantities count as 0, so such an item adds nothing to marketValue.
        item.quantityDropped = wire.quantity_dropped.value_or(0);
        item.quantityDestroyed = wire.quantity_destroyed.value_or(0);
        item.singleton = wire.singleton != 0;
        out.push_back(std::move(item));
        flattenKillmailItems(wire.items, out, typeInfo);
    }
}

double marketValue(const std::vector<records::EVEKillmail::Item> &items, qint64 hullTypeID, const PriceTable &prices)
{
    double value = 0;
    for (const auto &item : items) {
        // Worked example: an item priced 10 with 2 dropped and 3 destroyed adds 10 × 5 = 50; types
        // absent from the table read 0 and are skipped.
        const double price = prices.value(item.typeID, 0.0);
        if (price > 0)
            value += price * (static_cast<double>(item.quantityDropped) + static_cast<double>(item.quantityDestroyed));
    }
    // The hull counts once, with no quantity: a hull priced 1000 added to the 50 above gives 1050.
    const double hull = prices.value(hullTypeID, 0.0);
    if (hull > 0)
        value += hull;
    return value;
}

// Examples: a killboard value of 5e6 is returned as is; none with a market value of 2e6 gives 2e6;
// -1 with 2e6 gives 1999999, since a non-positive value is still added.
double promotedValue(std::optional<double> killboardValue, double marketValuation)
{
    if (killboardValue && *killboardValue > 0)
        return *killboardValue;
    return killboardValue.value_or(0) + marketValuation;
}

std::optional<records::EVEKillmail> buildKillmail(const esi::ESIKillmailRaw &raw, const QString &hash,
                                              const KillmailContext &context)
{
    // A time that fails to parse drops the whole killmail; nameAndBuild skips it, so nothing of it
    // is stored.
    const std::optional<QDateTime> killTime = common::iso8601Standard(QStringView(raw.killmail_time));
    if (!killTime)
        return std::nullopt;

    records::EVEKillmail k;
    k.id = raw.killmail_id;
    k.hash = hash;
    k.killTime = *killTime;
    k.solarSystemID = raw.solar_system_id;
    // A system absent from the static data gets fixed fallback names and security 0, so the record
    // is still built.
    if (const auto system = context.systemMap.constFind(raw.solar_system_id); system != context.systemMap.cend()) {
        k.solarSystemName = system->name;
        k.regionName = context.regionNames.value(system->regionID, QStringLiteral("Unknown Region"));
        k.securityStatus = system->security;
    } else {
        k.solarSystemName = QStringLiteral("Unknown System");
        k.regionName = QStringLiteral("Unknown Region");
        k.securityStatus = 0;
    }

    const auto &v = raw.victim;
    k.victim = participant(v.character_id, v.corporation_id, v.alliance_id, v.faction_id, v.ship_type_id, context);
    k.attackers.reserve(raw.attackers.size());
    for (const auto &a : raw.attackers) {
        records::EVEKillmail::Attacker attacker;
        attacker.participant = participant(a.character_id, a.corporation_id, a.alliance_id, a.faction_id,
                                           a.ship_type_id.value_or(0), context);
        attacker.damageDone = a.damage_done;
        attacker.isFinalBlow = a.final_blow;
        attacker.weaponTypeID = a.weapon_type_id;
        // An unknown weapon type keeps its ID while the name stays unset; refreshTypeNames can
        // fill it later.
        if (a.weapon_type_id)
            if (const auto weapon = context.typeInfo.constFind(*a.weapon_type_id); weapon != context.typeInfo.cend())
                attacker.weaponTypeName = weapon->name;
        attacker.securityStatus = a.security_status;
        k.attackers.push_back(std::move(attacker));
    }
    flattenKillmailItems(v.items, k.items, context.typeInfo);
    // Valued after flattening so nested items count too; the victim's hull is passed separately
    // and priced once.
    k.estimatedValueISK = marketValue(k.items, v.ship_type_id, context.prices);
    k.totalDamage = v.damage_taken;
    // A victim with no character ID never counts as a loss.
    k.isLoss = v.character_id && *v.character_id == context.characterID;
    return k;
}

std::vector<records::EVEKillmail> mergeKillmailLists(std::vector<records::EVEKillmail> current,
                                                 std::vector<records::EVEKillmail> fresh)
{
    // Fresh entries replace current ones with the same ID. Example: current [A id1 t3, B id2 t1]
    // with fresh [B' id2 t1, C id3 t2] gives [A, C, B'].
    QSet<qint64> replaced;
    for (const auto &k : fresh)
        replaced.insert(k.id);
    std::erase_if(current, [&replaced](const records::EVEKillmail &k) { return replaced.contains(k.id); });
    current.insert(current.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    // The stable sort keeps equal kill times in their order after the insert: surviving current
    // entries before fresh ones.
    std::stable_sort(current.begin(), current.end(),
                     [](const records::EVEKillmail &a, const records::EVEKillmail &b) { return a.killTime > b.killTime; });
    return current;
}

void refreshTypeNames(std::vector<records::EVEKillmail> &killmails, const TypeTable &typeInfo)
{
    for (auto &k : killmails) {
        refreshName(k.victim.shipTypeName, k.victim.shipTypeID, typeInfo);
        for (auto &a : k.attackers) {
            refreshName(a.participant.shipTypeName, a.participant.shipTypeID, typeInfo);
            if (a.weaponTypeID)
                if (const auto found = typeInfo.constFind(*a.weaponTypeID); found != typeInfo.cend())
                    a.weaponTypeName = found->name;
        }
        for (auto &item : k.items)
            refreshName(item.typeName, item.typeID, typeInfo);
    }
}

// Only the victim's ship and item names are checked; attacker ships and weapons are not.
bool hasFallbackNames(const std::vector<records::EVEKillmail> &killmails)
{
    return std::any_of(killmails.begin(), killmails.end(), [](const records::EVEKillmail &k) {
        return k.victim.shipTypeName == UnknownShip
            || std::any_of(k.items.begin(), k.items.end(),
                           [](const records::EVEKillmail::Item &item) { return item.typeName.startsWith(TypePrefix); });
    });
}

// Faction IDs are not collected; the sets drop duplicates, so an ID shared by many killmails is
// looked up once.
void KillmailIDs::add(const esi::ESIKillmailRaw &raw)
{
    const auto take = [this](const std::optional<qint64> &character, const std::optional<qint64> &corporation,
                             const std::optional<qint64> &alliance) {
        if (character)
            names.insert(*character);
        if (corporation) {
            names.insert(*corporation);
            corporations.insert(*corporation);
        }
        if (alliance) {
            names.insert(*alliance);
            alliances.insert(*alliance);
        }
    };
    take(raw.victim.character_id, raw.victim.corporation_id, raw.victim.alliance_id);
    for (const auto &a : raw.attackers)
        take(a.character_id, a.corporation_id, a.alliance_id);
}

namespace {

QCoro::Task<std::optional<esi::ESIKillmailRaw>> fetchOne(app::OwnerRun run, qint64 id, QString hash)
{
    // Checked again once a slot is free: a switch of the mode ends only the requests in
    // flight, and a long list waits for its slots long after the run ended.
    if (!run.isCurrent())
        co_return std::nullopt;
    auto waiting = run.state->killmailFetchSlots.permit();
    const common::AsyncSemaphore::Permit permit = co_await std::move(waiting);
    if (!run.isCurrent())
        co_return std::nullopt;
    std::optional<esi::ESIKillmailRaw> killmail;
    try {
        // Any exception here yields an empty result, so the matching slot of fetchKillmailDetails
        // stays empty and the caller may keep or create a stub.
        auto fetching = run.state->esi().fetchKillmail(id, std::move(hash));
        killmail = co_await std::move(fetching);
    } catch (...) {
        // A failed detail is retried later through its stub; nothing to report.
    }
    co_return killmail;
}

} // namespace

QCoro::Task<std::vector<std::optional<esi::ESIKillmailRaw>>> fetchKillmailDetails(app::OwnerRun run, std::vector<KillmailRef> refs)
{
    std::vector<QCoro::Task<std::optional<esi::ESIKillmailRaw>>> children;
    children.reserve(refs.size());
    // All children are created at once; each waits on the shared slots itself, so the list length
    // does not limit how many wait, only how many fetch.
    for (const KillmailRef &ref : refs)
        children.push_back(fetchOne(run, ref.id, ref.hash));
    auto all = common::awaitAll(std::move(children));
    co_return co_await std::move(all);
}

QCoro::Task<std::vector<records::EVEKillmail>> nameAndBuild(app::AppState &state, app::OwnerRun run,
                                                        std::vector<std::pair<KillmailRef, esi::ESIKillmailRaw>> fetched)
{
    // The lookups store the names they find: a run that ended asks for none.
    if (!run.isCurrent())
        co_return {};
    // IDs from every fetched killmail go into one batch so each lookup is made once for the whole
    // set.
    KillmailIDs ids;
    for (const auto &entry : fetched)
        ids.add(entry.second);
    const QList<qint64> names(ids.names.cbegin(), ids.names.cend());
    const QList<qint64> corporations(ids.corporations.cbegin(), ids.corporations.cend());
    const QList<qint64> alliances(ids.alliances.cbegin(), ids.alliances.cend());

    KillmailContext context;
    try {
        auto naming = state.nameResolver().resolveNames(names);
        context.names = co_await std::move(naming);
        // Checked between the two lookups so an ended run stores no tickers either.
        if (!run.isCurrent())
            co_return {};
        auto ticking = state.nameResolver().resolveTickers(corporations, alliances);
        context.tickers = co_await std::move(ticking);
    } catch (const common::Cancelled &) {
        co_return {}; // the state closes: nothing is built, and the loads end quietly
    }
    if (!run.isCurrent())
        co_return {};

    const staticdata::SDETables &tables = state.sde().tables();
    context.systemMap = tables.systemMap();
    context.regionNames = tables.regionNames();
    context.typeInfo = tables.typeInfo();
    context.prices = state.assetMarketPrices.get();
    // The run's owner decides isLoss in buildKillmail.
    context.characterID = run.ownerID;

    std::vector<records::EVEKillmail> built;
    built.reserve(fetched.size());
    for (const auto &[ref, raw] : fetched) {
        std::optional<records::EVEKillmail> k = buildKillmail(raw, ref.hash, context);
        if (!k)
            continue;
        // Only stub references take the promoted value; references from the recent list keep the
        // market valuation.
        if (ref.fromStub)
            k->estimatedValueISK = promotedValue(ref.killboardValue, k->estimatedValueISK);
        built.push_back(std::move(*k));
    }
    co_return built;
}

QCoro::Task<bool> storeBuiltKillmails(app::AppState &state, app::OwnerRun run, std::vector<records::EVEKillmail> built)
{
    if (!run.isCurrent())
        co_return false;
    // The save starts before the merge, and memory is updated without waiting for it, so the
    // killmails show even when the save fails; the return then reports false.
    QFuture<bool> saving = state.persistentStore().saveKillmails(built, run.ownerID);
    state.mergeKillmails(std::move(built), run.ownerID);
    const bool saved = co_await saving;
    // Only the state's presence is checked here, since showStoredStubs itself keeps an ended run's
    // stubs out of memory.
    if (!run.state)
        co_return saved;
    auto showing = showStoredStubs(state, run);
    (void)co_await std::move(showing);
    co_return saved;
}

QCoro::Task<bool> showStoredStubs(app::AppState &state, app::OwnerRun run)
{
    auto reading = storage::readBehindWrites(state, state.persistentStore(), [characterID = run.ownerID](const storage::PersistentStore &store) {
        return store.killmailStubs(characterID);
    });
    // The outer optional is empty when the state is gone, the inner one when the read failed; only
    // the outer returns false.
    std::optional<std::optional<std::vector<records::EVEKillmailStub>>> stubs = co_await std::move(reading);
    if (!stubs)
        co_return false;
    // A character removed meanwhile keeps no stub list in memory, and the stubs of a
    // mode left must not show beside the sample set.
    if (*stubs && run.isCurrent())
        state.killmailStubs.setAt(run.ownerID, std::move(**stubs));
    co_return true;
}

} // namespace syncing
