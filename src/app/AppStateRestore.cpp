#include "app/AppState.h"

#include "records/SnapshotRecords.h"
#include "esi/TokenStore.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"

namespace app {

namespace {

template<typename Value, common::ChangeTest Test>
void putOrRemove(common::Observed<QHash<qint64, Value>, Test> &property, qint64 key, std::optional<Value> value)
{
    if (value)
        property.setAt(key, std::move(*value));
    else
        property.eraseAt(key);
}

template<typename Record>
auto listReader()
{
    return [](const nlohmann::json &payload) { return records::recordsFromJson<Record>(payload); };
}

} // namespace

bool AppState::loadSnapshots()
{
    if (isDemoMode.get())
        return false;
    bool restored = false;
    const storage::SnapshotStore &files = *m_snapshots;

    const std::vector<records::EVECharacter> list = characters.get();
    for (const records::EVECharacter &character : list) {
        const ID id = character.id;
        if (auto skills = files.loadAs(QStringLiteral("skills"), id, &records::SkillsSnapshot::fromJson)) {
            skillsData.setAt(id, std::move(skills->skills));
            skillQueue.setAt(id, std::move(skills->queue));
            putOrRemove(charAttrs, id, std::move(skills->attrs));
            charImplants.setAt(id, std::move(skills->implants));
            restored = true;
        }
        if (auto info = files.loadAs(QStringLiteral("info"), id, &records::InfoSnapshot::fromJson)) {
            charInfo.setAt(id, std::move(info->info));
            putOrRemove(charFatigue, id, std::move(info->fatigue));
            restored = true;
        }
        if (auto orders = files.loadAs(QStringLiteral("marketOrders"), id, listReader<records::EVEMarketOrder>())) {
            marketOrders.setAt(id, std::move(*orders));
            restored = true;
        }
        if (auto jobs = files.loadAs(QStringLiteral("industry"), id, listReader<records::EVEIndustryJob>())) {
            industryJobs.setAt(id, std::move(*jobs));
            restored = true;
        }
        if (auto colonies = files.loadAs(QStringLiteral("planets"), id,
                                         [](const nlohmann::json &p) { return records::PlanetsSnapshot::fromJson(p); })) {
            planets.setAt(id, std::move(colonies->colonies));
            PerID<records::EVEPlanetLayout> layouts;
            for (auto &[planetID, layout] : colonies->layouts)
                layouts.insert(planetID, std::move(layout));
            planetLayouts.setAt(id, std::move(layouts));
            restored = true;
        }
        if (auto marks = files.loadAs(QStringLiteral("evermarks"), id, &records::EvermarksSnapshot::fromJson)) {
            evermarks.setAt(id, marks->points);
            dailyGoalProgress.setAt(id, DailyGoalProgress{marks->completed, marks->elapsed});
            restored = true;
        }
        if (std::vector<records::EVEAsset> stored = m_persistentStore->assets(id); !stored.empty()) {
            assets.setAt(id, std::move(stored));
            restored = true;
        }
    }

    if (auto prices = files.loadAs(QStringLiteral("prices"), std::nullopt, &records::PricesSnapshot::fromJson)) {
        rawMarketPrices.set(std::move(prices->asset));
        miningMarketPrices.set(std::move(prices->mining));
        applyCustomCapitalPrices();
        restored = true;
    }

    auto stored = files.loadAs(QStringLiteral("corporations"), std::nullopt, listReader<records::EVECorporation>());
    if (!stored)
        return restored;
    std::vector<records::EVECorporation> kept;
    for (records::EVECorporation &corporation : *stored)
        if (m_store->load(corporation.directorCharacterID))
            kept.push_back(std::move(corporation));
    if (kept.empty())
        return restored;
    corporations.set(kept);
    for (const records::EVECorporation &corporation : kept) {
        const ID cid = corporation.id;
        if (auto wallet = files.loadAs(QStringLiteral("corpWallet"), cid, listReader<records::EVECorpWalletDivision>()))
            corpWalletDivisions.setAt(cid, std::move(*wallet));
        if (auto items = files.loadAs(QStringLiteral("corpAssets"), cid, listReader<records::EVEAsset>()))
            corpAssets.setAt(cid, std::move(*items));
        if (auto deals = files.loadAs(QStringLiteral("corpContracts"), cid, listReader<records::EVEContract>()))
            corpContracts.setAt(cid, std::move(*deals));
        if (auto orders = files.loadAs(QStringLiteral("corpOrders"), cid, listReader<records::EVEMarketOrder>()))
            corpMarketOrders.setAt(cid, std::move(*orders));
        if (auto jobs = files.loadAs(QStringLiteral("corpIndustry"), cid, listReader<records::EVEIndustryJob>()))
            corpIndustryJobs.setAt(cid, std::move(*jobs));
    }
    return true;
}

} // namespace app
