#include "app/AppState.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "records/AssetValuation.h"
#include "records/SnapshotRecords.h"
#include "common/AwaitAll.h"
#include "esi/ESIService.h"
#include "platform/Settings.h"
#include "staticdata/FuzzworkService.h"
#include "staticdata/PriceDatabase.h"
#include "staticdata/SDEService.h"
#include "storage/SnapshotStore.h"
#include "sync/LoaderFrame.h"

// The two global price loads: market prices for valuing assets and losses (with
// the user's own capital-hull prices put in) and mining prices for what was mined.
// Neither reports anything: a price that cannot be had is simply missing.

namespace app {

namespace {

using Prices = QHash<ID, double>;

// Reprocessing yields this share of each material.
constexpr double RefiningYield = 0.8736;

// Hull name to type ID. Where several types share a name the lowest ID keeps it, so
// the answer does not depend on the hash table's iteration order.
QHash<QString, ID> capitalHullTypeIDs(const QHash<qint64, staticdata::TypeInfo> &typeInfo)
{
    QHash<QString, ID> wanted;
    for (const records::CapitalHullClass &hullClass : records::capitalHullClasses())
        for (const QString &hull : hullClass.hulls)
            wanted.insert(hull, 0);
    QHash<QString, ID> found;
    for (auto it = typeInfo.cbegin(); it != typeInfo.cend(); ++it) {
        if (!wanted.contains(it->name))
            continue;
        const auto known = found.constFind(it->name);
        if (known == found.cend() || it.key() < *known)
            found.insert(it->name, it.key());
    }
    return found;
}

QCoro::Task<std::optional<std::pair<ID, double>>> midPrice(esi::ESIService *esi, ID typeID)
{
    try {
        auto fetching = esi->fetchMidPrice(typeID);
        const std::optional<double> price = co_await std::move(fetching);
        if (price && *price > 0)
            co_return std::pair{typeID, *price};
    } catch (...) {
        // A type without a price this time; the next request names it again.
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<> AppState::loadMarketPrices()
{
    // A load already running is not joined and not queued: the caller only wanted
    // fresh prices, and they are on their way.
    if (isDemoMode.get() || isLoadingAssetPrices.get() || m_marketPriceLoad.isRunning(m_modeEpoch))
        co_return;
    auto loading = m_marketPriceLoad.run(m_modeEpoch, [this] { return runMarketPriceLoad(); });
    co_await std::move(loading);
}

QCoro::Task<> AppState::ensureMarketPrices()
{
    if (isDemoMode.get())
        co_return;
    auto loading = m_marketPriceLoad.run(m_modeEpoch, [this] { return runMarketPriceLoad(); });
    co_await std::move(loading);
}

QCoro::Task<> AppState::runMarketPriceLoad()
{
    const MarkRaised raised(globalMark(*this, isLoadingAssetPrices));
    const ModeRun run(*this);
    if (staticdata::currentPriceSource(*m_settings) == staticdata::PriceSource::Fuzzwork) {
        auto refreshing = m_fuzzwork->refreshIfNeeded();
        co_await std::move(refreshing);
        if (!run.isCurrent())
            co_return;
        Prices prices = m_fuzzwork->latestForgeSplitPrices();
        if (!prices.isEmpty())
            rawMarketPrices.set(std::move(prices));
    } else {
        Prices prices;
        try {
            auto fetching = m_esi->fetchMarketPrices();
            prices = co_await std::move(fetching);
        } catch (...) {
            // Silent: a price that cannot be had is simply missing.
            co_return;
        }
        if (!run.isCurrent())
            co_return;
        // An empty answer would value every asset at 0 and write that into the
        // wealth history; keep the prices we have, as the aggregate path does.
        if (!prices.isEmpty())
            rawMarketPrices.set(std::move(prices));
    }
    applyCustomCapitalPrices();
}

void AppState::applyCustomCapitalPrices()
{
    // The sample prices stand as they are, and nothing of demo mode reaches the disk.
    if (isDemoMode.get())
        return;
    deriveAssetMarketPrices();
    storePrices();
}

void AppState::storePrices()
{
    // Both lists go into one file, so a write while one of them is not back from the
    // disk yet would store it empty for good (mining prices are asked only for types
    // without one): the restore that brings them back writes them instead.
    if (isDemoMode.get() || m_restoringPricesIn == m_modeEpoch)
        return;
    m_snapshots->save(toJson(records::PricesSnapshot{rawMarketPrices.get(), miningMarketPrices.get()}), QStringLiteral("prices"));
}

void AppState::deriveAssetMarketPrices()
{
    Prices prices = rawMarketPrices.get();
    const QHash<QString, ID> hulls = capitalHullTypeIDs(m_sde->tables().typeInfo());
    for (const records::CapitalHullClass &hullClass : records::capitalHullClasses()) {
        for (const QString &name : hullClass.hulls) {
            const double custom = m_settings->real(records::capitalPriceKey(name), 0);
            if (custom <= 0)
                continue;
            if (const auto typeID = hulls.constFind(name); typeID != hulls.cend())
                prices.insert(*typeID, custom);
        }
    }
    assetMarketPrices.set(std::move(prices));
}

QCoro::Task<> AppState::loadMiningPrices(QSet<ID> typeIDs)
{
    if (isDemoMode.get())
        co_return;
    QList<ID> missing;
    for (const ID id : typeIDs)
        if (!miningMarketPrices.contains(id))
            missing.append(id);
    if (missing.isEmpty() || isLoadingMiningPrices.get())
        co_return;
    const MarkRaised raised(globalMark(*this, isLoadingMiningPrices));
    const ModeRun run(*this);

    // Types that reprocess into something are valued through their materials.
    QHash<ID, QList<staticdata::TypeMaterial>> refined;
    QList<ID> direct;
    QSet<ID> query;
    {
        const auto &materials = m_sde->tables().typeMaterials();
        for (const ID id : std::as_const(missing)) {
            const auto list = materials.constFind(id);
            if (list == materials.cend() || list->isEmpty()) {
                direct.append(id);
                query.insert(id);
            } else {
                refined.insert(id, *list);
                for (const staticdata::TypeMaterial &material : *list)
                    query.insert(material.materialID);
            }
        }
    }

    Prices unit;
    if (staticdata::currentPriceSource(*m_settings) == staticdata::PriceSource::Fuzzwork) {
        auto refreshing = m_fuzzwork->refreshIfNeeded();
        co_await std::move(refreshing);
        if (!run.isCurrent())
            co_return;
        const Prices aggregate = m_fuzzwork->latestForgeSplitPrices();
        for (const ID id : std::as_const(query))
            if (const double price = aggregate.value(id, 0); price > 0)
                unit.insert(id, price);
    } else {
        std::vector<QCoro::Task<std::optional<std::pair<ID, double>>>> children;
        children.reserve(static_cast<std::size_t>(query.size()));
        for (const ID id : std::as_const(query))
            children.push_back(midPrice(m_esi.get(), id));
        auto collecting = common::awaitAll(std::move(children));
        const auto collected = co_await std::move(collecting);
        if (!run.isCurrent())
            co_return;
        for (const auto &found : collected)
            if (found)
                unit.insert(found->first, found->second);
    }

    // From here to the end nothing suspends. The sums run in double: a material
    // quantity times a price can leave the range of any integer type.
    const auto &portions = m_sde->tables().typePortions();
    for (auto it = refined.cbegin(); it != refined.cend(); ++it) {
        double value = 0;
        for (const staticdata::TypeMaterial &material : it.value())
            if (const auto price = unit.constFind(material.materialID); price != unit.cend())
                value += static_cast<double>(material.quantity) * RefiningYield * *price;
        if (value <= 0)
            continue;
        const qint64 portion = std::max<qint64>(portions.value(it.key(), 1), 1);
        const ID id = it.key();
        const double perUnit = value / static_cast<double>(portion);
        miningMarketPrices.setAt(id, perUnit);
    }
    for (const ID id : std::as_const(direct)) {
        if (const double price = unit.value(id, 0); price > 0)
            miningMarketPrices.setAt(id, price);
    }
    storePrices();
}

} // namespace app
