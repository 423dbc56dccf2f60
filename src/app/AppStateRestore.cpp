#include "app/AppState.h"

#include <chrono>
#include <functional>

#include <QPointer>
#include <QScopeGuard>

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

// Named rather than file-local: a coroutine's frame holds these types, and the frame of
// a function outside this file must not have members of a file-local type.
namespace snapshot_restore {

// One character's snapshot files, read and decoded. The restore in steps reads them on
// the snapshot writer's thread, behind the writes handed over before, so the window
// waits neither for a write in flight nor for the decoding.
struct CharacterFiles
{
    std::optional<records::SkillsSnapshot> skills;
    std::optional<records::InfoSnapshot> info;
    std::optional<std::vector<records::EVEMarketOrder>> orders;
    std::optional<std::vector<records::EVEIndustryJob>> jobs;
    std::optional<records::PlanetsSnapshot> planets;
    std::optional<records::EvermarksSnapshot> marks;
};

CharacterFiles readCharacterFiles(const storage::SnapshotStore &files, ID id)
{
    CharacterFiles read;
    read.skills = files.loadAs(QStringLiteral("skills"), id, &records::SkillsSnapshot::fromJson);
    read.info = files.loadAs(QStringLiteral("info"), id, &records::InfoSnapshot::fromJson);
    read.orders = files.loadAs(QStringLiteral("marketOrders"), id, listReader<records::EVEMarketOrder>());
    read.jobs = files.loadAs(QStringLiteral("industry"), id, listReader<records::EVEIndustryJob>());
    read.planets = files.loadAs(QStringLiteral("planets"), id,
                                [](const nlohmann::json &p) { return records::PlanetsSnapshot::fromJson(p); });
    read.marks = files.loadAs(QStringLiteral("evermarks"), id, &records::EvermarksSnapshot::fromJson);
    return read;
}

bool putCharacterFiles(AppState &state, ID id, CharacterFiles read, Present present)
{
    bool restored = false;
    if (auto &skills = read.skills) {
        putEntry(state.skillsData, id, std::move(skills->skills), present);
        putEntry(state.skillQueue, id, std::move(skills->queue), present);
        putOrRemove(state.charAttrs, id, std::move(skills->attrs), present);
        putEntry(state.charImplants, id, std::move(skills->implants), present);
        restored = true;
    }
    if (auto &info = read.info) {
        putEntry(state.charInfo, id, std::move(info->info), present);
        putOrRemove(state.charFatigue, id, std::move(info->fatigue), present);
        restored = true;
    }
    if (auto &orders = read.orders) {
        putEntry(state.marketOrders, id, std::move(*orders), present);
        restored = true;
    }
    if (auto &jobs = read.jobs) {
        putEntry(state.industryJobs, id, std::move(*jobs), present);
        restored = true;
    }
    if (auto &colonies = read.planets) {
        putEntry(state.planets, id, std::move(colonies->colonies), present);
        PerID<records::EVEPlanetLayout> layouts;
        for (auto &[planetID, layout] : colonies->layouts)
            layouts.insert(planetID, std::move(layout));
        putEntry(state.planetLayouts, id, std::move(layouts), present);
        restored = true;
    }
    if (const auto &marks = read.marks) {
        putEntry(state.evermarks, id, marks->points, present);
        putEntry(state.dailyGoalProgress, id, DailyGoalProgress{marks->completed, marks->elapsed}, present);
        restored = true;
    }
    return restored;
}

struct CorporationFiles
{
    std::optional<std::vector<records::EVECorpWalletDivision>> wallet;
    std::optional<std::vector<records::EVEAsset>> assets;
    std::optional<std::vector<records::EVEContract>> contracts;
    std::optional<std::vector<records::EVEMarketOrder>> orders;
    std::optional<std::vector<records::EVEIndustryJob>> jobs;
};

// The application-wide files, and those of every corporation the list names; which
// corporations stay is settled on the main thread, where the tokens are.
struct SharedFiles
{
    std::optional<records::PricesSnapshot> prices;
    std::optional<std::vector<records::EVECorporation>> corporations;
    QHash<ID, CorporationFiles> corporationFiles;
};

SharedFiles readSharedFiles(const storage::SnapshotStore &files)
{
    SharedFiles read;
    read.prices = files.loadAs(QStringLiteral("prices"), std::nullopt, &records::PricesSnapshot::fromJson);
    read.corporations = files.loadAs(QStringLiteral("corporations"), std::nullopt, listReader<records::EVECorporation>());
    if (!read.corporations)
        return read;
    for (const records::EVECorporation &corporation : *read.corporations) {
        const ID cid = corporation.id;
        CorporationFiles corp;
        corp.wallet = files.loadAs(QStringLiteral("corpWallet"), cid, listReader<records::EVECorpWalletDivision>());
        corp.assets = files.loadAs(QStringLiteral("corpAssets"), cid, listReader<records::EVEAsset>());
        corp.contracts = files.loadAs(QStringLiteral("corpContracts"), cid, listReader<records::EVEContract>());
        corp.orders = files.loadAs(QStringLiteral("corpOrders"), cid, listReader<records::EVEMarketOrder>());
        corp.jobs = files.loadAs(QStringLiteral("corpIndustry"), cid, listReader<records::EVEIndustryJob>());
        read.corporationFiles.insert(cid, std::move(corp));
    }
    return read;
}

// The stored prices with those a load stored while the restore waited, which are
// newer: a market-price load brings the whole list, so its list stands as it is; a
// mining-price load brings the types it lacked, so its prices stand beside the stored
// ones of the other types.
void putPrices(AppState &state, records::PricesSnapshot prices, Present present)
{
    if (present == Present::Replace || state.rawMarketPrices.get().isEmpty())
        state.rawMarketPrices.set(std::move(prices.asset));
    if (present == Present::Keep) {
        const QHash<ID, double> &loaded = state.miningMarketPrices.get();
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
            prices.mining.insert(it.key(), it.value());
    }
    state.miningMarketPrices.set(std::move(prices.mining));
}

bool putSharedFiles(AppState &state, SharedFiles read, Present present)
{
    bool restored = false;
    if (auto &prices = read.prices) {
        putPrices(state, std::move(*prices), present);
        state.applyCustomCapitalPrices();
        restored = true;
    } else if (present == Present::Keep
               && (!state.rawMarketPrices.get().isEmpty() || !state.miningMarketPrices.get().isEmpty())) {
        // Nothing stored, but a load found prices while the restore waited: their
        // write was held until the restore was done with the file.
        state.applyCustomCapitalPrices();
    }

    // Corporations a load stored while the restore waited are newer than the file.
    const bool keepCorporations = present == Present::Keep && !state.corporations.get().empty();

    if (!read.corporations)
        return restored;
    std::vector<records::EVECorporation> kept;
    for (records::EVECorporation &corporation : *read.corporations)
        if (state.store().load(corporation.directorCharacterID))
            kept.push_back(std::move(corporation));
    if (kept.empty())
        return restored;
    if (!keepCorporations)
        state.corporations.set(kept);
    for (const records::EVECorporation &corporation : kept) {
        const ID cid = corporation.id;
        CorporationFiles corp = read.corporationFiles.take(cid);
        if (corp.wallet)
            putEntry(state.corpWalletDivisions, cid, std::move(*corp.wallet), present);
        if (corp.assets)
            putEntry(state.corpAssets, cid, std::move(*corp.assets), present);
        if (corp.contracts)
            putEntry(state.corpContracts, cid, std::move(*corp.contracts), present);
        if (corp.orders)
            putEntry(state.corpMarketOrders, cid, std::move(*corp.orders), present);
        if (corp.jobs)
            putEntry(state.corpIndustryJobs, cid, std::move(*corp.jobs), present);
    }
    return true;
}

} // namespace snapshot_restore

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
    // Until the stored prices are back, a prices snapshot would store what is loaded
    // so far over them (storePrices); this restore writes them once it has them.
    m_restoringPricesIn = epoch;
    // Held in the frame as a std::function: a lambda's type belongs to this file alone.
    const QScopeGuard<std::function<void()>> pricesBack([self, epoch] {
        if (self && self->m_restoringPricesIn == epoch)
            self->m_restoringPricesIn.reset();
    });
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
        // Read and decoded on the snapshot writer's thread, also while it has nothing to
        // do: leaving the sample data can follow a write of these very files, and a
        // large list takes the better part of a second to decode. The asset rows, the
        // largest read, come from the database's thread meanwhile.
        auto readingFiles = storage::readBehindWrites(*this, *m_snapshots, [id](const storage::SnapshotStore &files) {
            return snapshot_restore::readCharacterFiles(files, id);
        });
        auto readingRows = storage::readBehindWrites(*this, *m_persistentStore,
                                                     [id](const storage::PersistentStore &store) { return store.assets(id); });
        std::optional<snapshot_restore::CharacterFiles> files = co_await std::move(readingFiles);
        // The files go in before the rows are back; either read may find the state gone.
        if (files && isModeCurrent(epoch) && isOwnerCurrent(id, generations.value(id)))
            restored = snapshot_restore::putCharacterFiles(*this, id, std::move(*files), Present::Keep) || restored;
        std::optional<std::optional<std::vector<records::EVEAsset>>> stored = co_await std::move(readingRows);
        if (!files || !stored || !isModeCurrent(epoch))
            co_return false;
        if (isOwnerCurrent(id, generations.value(id)))
            restored = putStoredAssets(assets, id, std::move(*stored), Present::Keep) || restored;
    }
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(pause);
    if (!self || !isModeCurrent(epoch))
        co_return false;
    // A corporation's hundred thousand assets among them.
    auto readingShared = storage::readBehindWrites(*this, *m_snapshots, [](const storage::SnapshotStore &files) {
        return snapshot_restore::readSharedFiles(files);
    });
    std::optional<snapshot_restore::SharedFiles> shared = co_await std::move(readingShared);
    if (!shared || !isModeCurrent(epoch))
        co_return false;
    m_restoringPricesIn.reset();
    co_return snapshot_restore::putSharedFiles(*this, std::move(*shared), Present::Keep) || restored;
}

bool AppState::restoreCharacterSnapshots(ID id, bool keepPresent)
{
    return snapshot_restore::putCharacterFiles(*this, id, snapshot_restore::readCharacterFiles(*m_snapshots, id),
                                               keepPresent ? Present::Keep : Present::Replace);
}

bool AppState::restoreStoredAssets(ID id, bool keepPresent)
{
    return putStoredAssets(assets, id, m_persistentStore->assets(id), keepPresent ? Present::Keep : Present::Replace);
}

bool AppState::restoreSharedSnapshots(bool keepPresent)
{
    return snapshot_restore::putSharedFiles(*this, snapshot_restore::readSharedFiles(*m_snapshots),
                                            keepPresent ? Present::Keep : Present::Replace);
}

} // namespace app
