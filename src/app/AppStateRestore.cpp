#include "app/AppState.h"

#include <chrono>

#include <QPointer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include "records/SnapshotRecords.h"
#include "esi/TokenStore.h"
#include "storage/ReadBehindWrites.h"
#include "storage/SnapshotStore.h"

namespace app {

namespace {

// Whether a restored entry replaces one that is there. At start-up nothing is there;
// a restore that returns to the event loop between characters may meet an entry a
// load stored meanwhile, and that one is newer than any snapshot.
enum class Present { Replace, Keep };

template<typename Value, common::ChangeTest Test>
void putEntry(common::Observed<QHash<qint64, Value>, Test> &property, qint64 key, Value value, Present present)
{
    if (present == Present::Keep && property.contains(key))
        return;
    // Moved in: the map's insert would copy a restored list of 20,000 assets.
    property.mutateAt(key, [&value](Value &entry) { entry = std::move(value); });
}

template<typename Value, common::ChangeTest Test>
void putOrRemove(common::Observed<QHash<qint64, Value>, Test> &property, qint64 key, std::optional<Value> value, Present present)
{
    if (present == Present::Keep && property.contains(key))
        return;
    if (value)
        property.mutateAt(key, [&value](Value &entry) { entry = std::move(*value); });
    else
        property.eraseAt(key);
}

// A character's stored asset rows, when there are any.
template<typename Property>
bool putStoredAssets(Property &property, ID id, std::optional<std::vector<records::EVEAsset>> stored, Present present)
{
    // A failed read is no list at all, and an empty one restores nothing either.
    if (!stored || stored->empty())
        return false;
    putEntry(property, id, std::move(*stored), present);
    return true;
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
    const std::vector<records::EVECharacter> list = characters.get();
    for (const records::EVECharacter &character : list) {
        restored = restoreCharacterSnapshots(character.id, false) || restored;
        restored = restoreStoredAssets(character.id, false) || restored;
    }
    return restoreSharedSnapshots(false) || restored;
}

QCoro::Task<bool> AppState::loadSnapshotsInSteps()
{
    if (isDemoMode.get())
        co_return false;
    // The application may be torn down while a pause waits.
    const QPointer<AppState> self(this);
    const quint64 epoch = modeEpoch();
    bool restored = false;
    const std::vector<records::EVECharacter> list = characters.get();
    QHash<ID, quint64> generations;
    for (const records::EVECharacter &character : list)
        generations.insert(character.id, ownerGeneration(character.id));
    for (const records::EVECharacter &character : list) {
        const ID id = character.id;
        // Back to the event loop before each character's files: the window paints and
        // answers while the rest restores.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(pause);
        if (!self || !isModeCurrent(epoch))
            co_return false;
        // Leaving the sample data can follow a write of these very files: it ends
        // away from this thread.
        auto writing = m_snapshots->written();
        co_await writing;
        if (!self || !isModeCurrent(epoch))
            co_return false;
        if (isOwnerCurrent(id, generations.value(id)))
            restored = restoreCharacterSnapshots(id, true) || restored;
        // The asset rows, the largest read, come from the database's own thread, behind
        // the writes handed over before.
        auto reading = storage::readBehindWrites(*this, *m_persistentStore,
                                                 [id](const storage::PersistentStore &store) { return store.assets(id); });
        std::optional<std::optional<std::vector<records::EVEAsset>>> stored = co_await std::move(reading);
        if (!stored || !isModeCurrent(epoch))
            co_return false;
        if (isOwnerCurrent(id, generations.value(id)))
            restored = putStoredAssets(assets, id, std::move(*stored), Present::Keep) || restored;
    }
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(pause);
    if (!self || !isModeCurrent(epoch))
        co_return false;
    auto writing = m_snapshots->written();
    co_await writing;
    if (!self || !isModeCurrent(epoch))
        co_return false;
    co_return restoreSharedSnapshots(true) || restored;
}

bool AppState::restoreCharacterSnapshots(ID id, bool keepPresent)
{
    const Present present = keepPresent ? Present::Keep : Present::Replace;
    bool restored = false;
    const storage::SnapshotStore &files = *m_snapshots;
    if (auto skills = files.loadAs(QStringLiteral("skills"), id, &records::SkillsSnapshot::fromJson)) {
        putEntry(skillsData, id, std::move(skills->skills), present);
        putEntry(skillQueue, id, std::move(skills->queue), present);
        putOrRemove(charAttrs, id, std::move(skills->attrs), present);
        putEntry(charImplants, id, std::move(skills->implants), present);
        restored = true;
    }
    if (auto info = files.loadAs(QStringLiteral("info"), id, &records::InfoSnapshot::fromJson)) {
        putEntry(charInfo, id, std::move(info->info), present);
        putOrRemove(charFatigue, id, std::move(info->fatigue), present);
        restored = true;
    }
    if (auto orders = files.loadAs(QStringLiteral("marketOrders"), id, listReader<records::EVEMarketOrder>())) {
        putEntry(marketOrders, id, std::move(*orders), present);
        restored = true;
    }
    if (auto jobs = files.loadAs(QStringLiteral("industry"), id, listReader<records::EVEIndustryJob>())) {
        putEntry(industryJobs, id, std::move(*jobs), present);
        restored = true;
    }
    if (auto colonies = files.loadAs(QStringLiteral("planets"), id,
                                     [](const nlohmann::json &p) { return records::PlanetsSnapshot::fromJson(p); })) {
        putEntry(planets, id, std::move(colonies->colonies), present);
        PerID<records::EVEPlanetLayout> layouts;
        for (auto &[planetID, layout] : colonies->layouts)
            layouts.insert(planetID, std::move(layout));
        putEntry(planetLayouts, id, std::move(layouts), present);
        restored = true;
    }
    if (auto marks = files.loadAs(QStringLiteral("evermarks"), id, &records::EvermarksSnapshot::fromJson)) {
        putEntry(evermarks, id, marks->points, present);
        putEntry(dailyGoalProgress, id, DailyGoalProgress{marks->completed, marks->elapsed}, present);
        restored = true;
    }
    return restored;
}

bool AppState::restoreStoredAssets(ID id, bool keepPresent)
{
    return putStoredAssets(assets, id, m_persistentStore->assets(id), keepPresent ? Present::Keep : Present::Replace);
}

bool AppState::restoreSharedSnapshots(bool keepPresent)
{
    const Present present = keepPresent ? Present::Keep : Present::Replace;
    bool restored = false;
    const storage::SnapshotStore &files = *m_snapshots;
    // Prices or corporations a load stored while the restore waited are newer than
    // the files.
    const bool keepPrices = keepPresent && !rawMarketPrices.get().isEmpty();
    const bool keepCorporations = keepPresent && !corporations.get().empty();
    if (auto prices = keepPrices ? std::nullopt : files.loadAs(QStringLiteral("prices"), std::nullopt, &records::PricesSnapshot::fromJson)) {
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
    if (!keepCorporations)
        corporations.set(kept);
    for (const records::EVECorporation &corporation : kept) {
        const ID cid = corporation.id;
        if (auto wallet = files.loadAs(QStringLiteral("corpWallet"), cid, listReader<records::EVECorpWalletDivision>()))
            putEntry(corpWalletDivisions, cid, std::move(*wallet), present);
        if (auto items = files.loadAs(QStringLiteral("corpAssets"), cid, listReader<records::EVEAsset>()))
            putEntry(corpAssets, cid, std::move(*items), present);
        if (auto deals = files.loadAs(QStringLiteral("corpContracts"), cid, listReader<records::EVEContract>()))
            putEntry(corpContracts, cid, std::move(*deals), present);
        if (auto orders = files.loadAs(QStringLiteral("corpOrders"), cid, listReader<records::EVEMarketOrder>()))
            putEntry(corpMarketOrders, cid, std::move(*orders), present);
        if (auto jobs = files.loadAs(QStringLiteral("corpIndustry"), cid, listReader<records::EVEIndustryJob>()))
            putEntry(corpIndustryJobs, cid, std::move(*jobs), present);
    }
    return true;
}

} // namespace app
