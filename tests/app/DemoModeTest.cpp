#include "app/AppState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <memory>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QUuid>

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "app/DemoData.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "esi/TokenStore.h"
#include "planning/PlansStore.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "records/SnapshotRecords.h"
#include "storage/PersistentStore.h"
#include "storage/SnapshotStore.h"
#include "staticdata/SDEImport.h"
#include "staticdata/SDEService.h"
#include "support/FakeServer.h"
#include "support/HeldWriter.h"
#include "support/StaticDataGenerator.h"
#include "support/WaitUntil.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace demo_mode_test {

using namespace app;


const QString Service = QStringLiteral("test.quillmere.demo");

esi::EVEToken tokenFor(qint64 id, const QString &name)
{
    return esi::EVEToken{id, name, QStringLiteral("access"), QStringLiteral("refresh"),
                         QDateTime::currentDateTimeUtc().addSecs(1200),
                         esi::EVESSOService::characterScopes().split(QLatin1Char(' '))};
}

// Everything the application keeps on disk: the files of its folder and every
// setting but the mode itself, which switching is meant to store.
struct DiskPicture
{
    QMap<QString, QByteArray> files;
    QMap<QString, QVariant> settings;
    bool operator==(const DiskPicture &) const = default;
};

DiskPicture diskPicture()
{
    DiskPicture picture;
    QDirIterator it(platform::appDataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            picture.files.insert(path, file.readAll());
    }
    QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
    for (const QString &key : settings.allKeys())
        if (key != QStringLiteral("demoMode"))
            picture.settings.insert(key, settings.value(key));
    return picture;
}

class DemoModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
        settings.clear();
        // Nothing here may reach the real services.
        for (const char *key : {"apiHost", "loginHost", "priceHost", "killboardHost", "staticDataHost", "imageHost"})
            settings.setValue(QLatin1String(key), server.baseUrl().toString());
        settings.sync();
        QDir(platform::appDataDir()).removeRecursively();
        QDir().mkpath(platform::appDataDir());
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC));
        keychain = std::make_unique<platform::MemoryKeychain>();
    }

    void TearDown() override
    {
        state.reset();
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    }

    void storeToken(qint64 id, const char *name)
    {
        keychain->put(Service, QString::number(id), *esi::encodeToken(tokenFor(id, QString::fromUtf8(name))));
    }

    void start()
    {
        AppEnvironment environment;
        environment.clock = clock;
        environment.keychain = std::move(keychain);
        environment.openUrl = [](const QUrl &) { return false; };
        environment.keychainService = Service;
        state = std::make_unique<AppState>(std::move(environment));
    }

    testsupport::FakeServer server;
    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<platform::MemoryKeychain> keychain;
    std::unique_ptr<AppState> state;
};

QString staticDataCopyPath()
{
    return QDir(platform::appDataDir()).filePath(QStringLiteral("sde.sqlite"));
}

// A whole static-data database of the generated universe where the application keeps it.
bool writeStaticDataCopy()
{
    const QString source = QDir(platform::appDataDir()).filePath(QStringLiteral("sde-source"));
    QDir().mkpath(source);
    if (!testsupport::writeSdeFiles(source, testsupport::GeneratedSize::Tiny))
        return false;
    staticdata::importSDE(source, staticDataCopyPath());
    return true;
}

QList<qint64> idsOf(const std::vector<records::EVECharacter> &list)
{
    QList<qint64> ids;
    for (const records::EVECharacter &character : list)
        ids << character.id;
    return ids;
}


// Demo mode prepares no static data (no update check, no download question), but a
// whole copy already on disk is loaded when the application starts in it, so the
// sample skills, items and ships have names. A damaged copy is left alone.
TEST_F(DemoModeTest, StartingInDemoModeLoadsAWholeStaticDataCopyOnDisk)
{
    const struct {
        const char *why;
        bool copy;
        bool damaged;
        bool ready;
    } cases[] = {
        {"a whole copy is loaded", true, false, true},
        {"a copy that fails the checks is not", true, true, false},
        {"without a copy nothing is loaded", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        state.reset();
        QDir(platform::appDataDir()).removeRecursively();
        QDir().mkpath(platform::appDataDir());
        const QString database = staticDataCopyPath();
        if (c.copy) {
            ASSERT_TRUE(writeStaticDataCopy());
        }
        if (c.damaged) {
            QFile file(database);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write("not a database!!"), 16);
        }
        QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).setValue(QStringLiteral("demoMode"), true);
        keychain = std::make_unique<platform::MemoryKeychain>();
        start();
        EXPECT_EQ(state->sde().isReady(), c.ready);
        EXPECT_EQ(state->sde().tables().skillAttrs().isEmpty(), !c.ready);
        EXPECT_FALSE(state->sde().needsDownloadConfirmation());
        EXPECT_EQ(server.requestCount(), 0) << "no update check, no download";
    }
}

// The copy loaded in demo mode was never compared with the latest build: leaving demo
// mode still asks about a newer one, and the copy serves meanwhile and after a "Not Now".
TEST_F(DemoModeTest, LeavingDemoModeStillLooksForANewerStaticDataBuild)
{
    ASSERT_TRUE(writeStaticDataCopy());
    server.get(QString::fromLatin1(staticdata::SDEService::ManifestPath),
               testsupport::FakeResponse::json(testsupport::sdeManifest(100)));
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).setValue(QStringLiteral("demoMode"), true);
    start();
    ASSERT_TRUE(state->sde().isReady());

    state->setDemoMode(false);
    // The newer build is offered.
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->sde().needsDownloadConfirmation(); }));
    EXPECT_TRUE(state->sde().isReady());
    state->sde().declineDownload();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->sde().isReady());
    EXPECT_FALSE(state->sde().tables().skillAttrs().isEmpty());
}

TEST_F(DemoModeTest, EnteringReplacesEverythingWithTheSampleSetAndLeavingRebuildsFromTokens)
{
    storeToken(2112000001, "Alpha");
    storeToken(2112000002, "Beta");
    storeToken(2112000003, "Gamma");
    start();
    state->rawMarketPrices.set({{34, 4.0}});
    state->characterErrors.set({{2112000001, QStringLiteral("kept")}});

    state->setDemoMode(true);
    EXPECT_TRUE(state->isDemoMode.get());
    EXPECT_EQ(idsOf(state->characters.get()), (QList<qint64>{demo::FirstCharacterID, demo::SecondCharacterID}));
    EXPECT_EQ(state->assetMarketPrices.get(), demo::demoPrices()) << "custom capital prices are not applied";
    EXPECT_EQ(state->miningMarketPrices.get(), demo::demoPrices());
    EXPECT_TRUE(state->rawMarketPrices.get().isEmpty()) << "the market prices go with the mining prices";
    EXPECT_EQ(state->characterErrors.get().value(2112000001), QStringLiteral("kept"));
    ASSERT_EQ(state->corporations.get().size(), 1u);
    EXPECT_EQ(state->corporations.get().front().id, demo::CorporationID);
    EXPECT_EQ(state->evermarks.get().value(demo::SecondCharacterID), 47);
    EXPECT_EQ(state->charImplants.get().value(demo::FirstCharacterID), (std::vector<qint64>{9899, 9941, 9942}));
    for (const qint64 contract : {5000010, 5000011, 5000020, 5000021, 9000001})
        EXPECT_EQ(state->contractItems.get().value(contract).size(), 3u) << contract;
    EXPECT_FALSE(state->contractItems.get().contains(5000001)) << "couriers carry no items";
    EXPECT_EQ(state->contractBids.get().keys().size(), 2) << "bids for the two auctions only";
    EXPECT_EQ(state->planetLayouts.get().value(demo::FirstCharacterID).size(), 2);
    EXPECT_EQ(state->corpWalletJournal.get().value(demo::CorporationID).size(), 3);
    EXPECT_EQ(state->demoWealthHistory.get().size(), 273u);
    EXPECT_EQ(QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).value(QStringLiteral("demoMode")).toBool(),
              true);

    state->setDemoMode(false);
    EXPECT_FALSE(state->isDemoMode.get());
    const std::vector<records::EVECharacter> &back = state->characters.get();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].name, QStringLiteral("Beta"));
    EXPECT_FALSE(back[1].corporationID.has_value()) << "ID and name only until the information refresh";
    EXPECT_EQ(state->rejoinLoadCount(), 7) << "the prices, then information and full refresh per character";
    EXPECT_TRUE(state->skillsData.get().isEmpty());
    EXPECT_TRUE(state->demoWealthHistory.get().empty());
    EXPECT_TRUE(state->corporations.get().empty());
}

TEST_F(DemoModeTest, LeavingWithoutTokensRunsThePriceLoadAlone)
{
    start();
    state->setDemoMode(true);
    state->setDemoMode(false);
    EXPECT_TRUE(state->characters.get().empty());
    EXPECT_EQ(state->rejoinLoadCount(), 1);
}

TEST_F(DemoModeTest, EnteringAgainMovesThePerCharacterDatesButNotTheCorporations)
{
    start();
    state->setDemoMode(true);
    const QDateTime firstQueueStart = *state->skillQueue.get().value(demo::FirstCharacterID).front().startDate;
    const QDateTime corpJobStart = state->corpIndustryJobs.get().value(demo::CorporationID).front().startDate;
    const QDateTime birthday = *state->characters.get().front().birthday;
    clock->advance(5 * 3600 * 1000);
    state->setDemoMode(true);
    EXPECT_EQ(firstQueueStart.secsTo(*state->skillQueue.get().value(demo::FirstCharacterID).front().startDate), 5 * 3600);
    EXPECT_EQ(state->corpIndustryJobs.get().value(demo::CorporationID).front().startDate, corpJobStart);
    EXPECT_EQ(*state->characters.get().front().birthday, birthday);
}

// Demo IDs lie in the real ranges and the sample set must never be persisted: the
// capital-price commit, a removal and the switch itself leave the disk as it was,
// and leaving brings back the stored prices and corporations.
TEST_F(DemoModeTest, NothingOnDiskChangesBetweenEnteringAndLeaving)
{
    storeToken(demo::FirstCharacterID, "Real Pilot"); // a real character sharing a sample ID
    storeToken(2112000002, "Beta");
    start();
    storage::SnapshotStore files;
    files.save(records::toJson(records::PricesSnapshot{{{34, 4.5}}, {{1230, 15.0}}}), QStringLiteral("prices"));
    records::EVECorporation registered;
    registered.id = 98111111;
    registered.name = QStringLiteral("Real Corp");
    registered.directorCharacterID = 2112000002;
    files.save(records::recordsToJson(std::vector<records::EVECorporation>{registered}), QStringLiteral("corporations"));
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).setValue(QStringLiteral("customCapitalPrice_Avatar"), 9e10);
    files.flush();
    const auto settled = [this] {
        state->snapshots().flush();
        state->persistentStore().flush();
        return diskPicture();
    };
    const DiskPicture before = settled();

    state->setDemoMode(true);
    state->applyCustomCapitalPrices();
    state->removeCharacter(state->characters.get().front());
    EXPECT_EQ(state->characters.get().size(), 2u) << "no removal in demo mode";
    EXPECT_EQ(state->assetMarketPrices.get(), demo::demoPrices()) << "the commit leaves the sample prices";
    EXPECT_EQ(settled(), before);
    EXPECT_EQ(state->store().loadAll().size(), 2);

    state->setDemoMode(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state->corporations.get().empty(); }));
    EXPECT_EQ(state->rawMarketPrices.get(), (QHash<qint64, double>{{34, 4.5}}));
    EXPECT_EQ(state->assetMarketPrices.get().value(34), 4.5) << "valuation prices come back without a load";
    EXPECT_EQ(state->miningMarketPrices.get().value(1230), 15.0);
    ASSERT_EQ(state->corporations.get().size(), 1u) << "registered corporations are restored, not dropped";
    EXPECT_EQ(state->corporations.get().front().id, 98111111);
    const DiskPicture after = settled();
    EXPECT_EQ(after.settings, before.settings);
    EXPECT_EQ(after.files.keys(), before.files.keys());
    EXPECT_EQ(state->store().loadAll().size(), 2);
}

// Leaving brings the stored asset rows back from the database's thread, behind its
// writes: a long write (a refresh storing every character's lists) does not hold the
// window up.
TEST_F(DemoModeTest, LeavingDoesNotWaitForTheDatabasesWrites)
{
    storeToken(2112000002, "Beta");
    start();
    records::EVEAsset rock;
    rock.id = 1;
    rock.typeID = 34;
    rock.typeName = QStringLiteral("Tritanium");
    rock.quantity = 5;
    rock.locationName = QStringLiteral("Jita");
    rock.regionName = QStringLiteral("The Forge");
    rock.locationFlag = QStringLiteral("Hangar");
    rock.locationType = QStringLiteral("station");
    ASSERT_TRUE(state->persistentStore().replaceAssets({rock}, 2112000002).result());
    state->setDemoMode(true);

    testsupport::HeldWriter writer(state->persistentStore());
    testsupport::LoopTurns turns;
    state->setDemoMode(false);
    EXPECT_TRUE(testsupport::waitUntil([&] { return turns.count() >= 3; })) << "the window keeps answering";
    EXPECT_FALSE(state->assets.get().contains(2112000002)) << "the rows wait behind the write";
    writer.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->assets.get().contains(2112000002); }));
    EXPECT_EQ(state->assets.get().value(2112000002).size(), 1u);
}

// An order whose encoding waits until the gate opens: its snapshot's write holds the
// snapshot writer.
struct HeldOrder
{
    records::EVEMarketOrder order;
    std::shared_future<void> gate;
};

common::json::Json toJson(const HeldOrder &held)
{
    held.gate.wait();
    return records::toJson(held.order);
}

// Hands over a write of the character's market orders, one order, whose encoding waits
// until `gate` opens.
void saveHeldOrder(const storage::SnapshotStore &files, qint64 characterID, qint64 orderID, std::shared_future<void> gate)
{
    HeldOrder held{{}, std::move(gate)};
    held.order.id = orderID;
    held.order.typeID = 34;
    held.order.typeName = QStringLiteral("Tritanium");
    held.order.state = QStringLiteral("active");
    held.order.issued = QDateTime(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    files.saveRecords(std::make_shared<const std::vector<HeldOrder>>(std::vector<HeldOrder>{held}),
                      QStringLiteral("marketOrders"), characterID);
}

// The files come back as they stood when the restore asked for them: it waits for the
// writes handed over before, away from this thread, and not for a write of the same
// file handed over while it waits.
TEST_F(DemoModeTest, LeavingDoesNotWaitForTheSnapshotWrites)
{
    storeToken(2112000002, "Beta");
    start();
    state->setDemoMode(true);

    std::promise<void> openFirst;
    std::promise<void> openSecond;
    saveHeldOrder(state->snapshots(), 2112000002, 77, openFirst.get_future().share());
    testsupport::LoopTurns turns;
    state->setDemoMode(false);
    EXPECT_TRUE(testsupport::waitUntil([&] { return turns.count() >= 3; })) << "the window keeps answering";
    EXPECT_FALSE(state->marketOrders.get().contains(2112000002)) << "the orders wait behind their write";
    saveHeldOrder(state->snapshots(), 2112000002, 78, openSecond.get_future().share());
    openFirst.set_value();
    // Should the main thread wait for the second write, the test hangs here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->marketOrders.get().contains(2112000002); }));
    ASSERT_EQ(state->marketOrders.get().value(2112000002).size(), 1u);
    EXPECT_EQ(state->marketOrders.get().value(2112000002).front().id, 77);
    const int seen = turns.count();
    EXPECT_TRUE(testsupport::waitUntil([&] { return turns.count() >= seen + 3; }))
        << "the window keeps answering while the second write is held";
    openSecond.set_value();
}

// Leaving reads the stored files away from this thread also while the snapshot writer
// has nothing to do, where reading one (a corporation's hundred thousand assets) would
// hold the window. One file here is a named pipe that nothing is written into yet: its
// reader waits, and the window goes on answering. Should this thread read it, the test
// hangs and the runner's timeout fails it.
TEST_F(DemoModeTest, LeavingReadsTheFilesAwayFromThisThreadWhileTheWriterIsIdle)
{
    storeToken(2112000002, "Beta");
    start();
    state->setDemoMode(true);
    const QByteArray pipePath = QFile::encodeName(state->snapshots().fileName(QStringLiteral("evermarks"), 2112000002));
    ASSERT_EQ(::mkfifo(pipePath.constData(), 0600), 0) << std::strerror(errno);
    state->snapshots().flush();
    ASSERT_FALSE(state->snapshots().writing());

    int pipe = -1;
    // Whatever fails below, a reader waiting on the pipe is let go (an empty file).
    const auto letGo = qScopeGuard([&] {
        if (pipe < 0)
            pipe = ::open(pipePath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (pipe >= 0)
            ::close(pipe);
    });
    testsupport::LoopTurns turns;
    state->setDemoMode(false);
    // A reader waiting to open the pipe lets a non-blocking writer open it.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        pipe = ::open(pipePath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return pipe >= 0;
    }));
    const int seen = turns.count();
    EXPECT_TRUE(testsupport::waitUntil([&] { return turns.count() >= seen + 3; })) << "the window answers while the file is read";
    EXPECT_FALSE(state->evermarks.get().contains(2112000002));

    const common::json::Json envelope{{"version", 1}, {"payload", records::toJson(records::EvermarksSnapshot{12, 3, 9})}};
    const std::string bytes = envelope.dump();
    ASSERT_EQ(::write(pipe, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(std::exchange(pipe, -1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return state->evermarks.get().contains(2112000002); }));
    EXPECT_EQ(state->evermarks.get().value(2112000002), 12);
    EXPECT_EQ(state->dailyGoalProgress.get().value(2112000002).elapsed, 9);
}

// A round trip through demo mode leaves the stored prices as they were, market and
// mining alike: leaving brings both back, and a market-price load of the real mode,
// whether it ends after the restore or while the restore still waits behind a write,
// stores its prices beside the stored mining prices, never an empty mining list over
// them. The next start finds both.
TEST_F(DemoModeTest, ADemoRoundTripKeepsTheStoredPrices)
{
    const struct {
        const char *why;
        bool loadWhileRestoring;
    } cases[] = {
        {"a price load after the restore", false},
        {"a price load while the restore waits behind a write", true},
    };
    server.route("GET", QStringLiteral("/latest/markets/prices/"),
                 testsupport::FakeResponse::json(R"([{"type_id":34,"average_price":5.0,"adjusted_price":5.0}])"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        state.reset();
        QDir(platform::appDataDir()).removeRecursively();
        QDir().mkpath(platform::appDataDir());
        keychain = std::make_unique<platform::MemoryKeychain>();
        storeToken(2112000002, "Beta");
        {
            const storage::SnapshotStore files;
            files.save(records::toJson(records::PricesSnapshot{{{34, 4.5}}, {{1230, 15.0}}}), QStringLiteral("prices"));
            records::EVECorporation registered;
            registered.id = 98111111;
            registered.name = QStringLiteral("Real Corp");
            registered.directorCharacterID = 2112000002;
            // Restored after the prices: its return marks the restore's end.
            files.save(records::recordsToJson(std::vector<records::EVECorporation>{registered}), QStringLiteral("corporations"));
        }
        start();
        ASSERT_TRUE(QCoro::waitFor(state->loadSnapshotsInSteps()));
        ASSERT_EQ(state->miningMarketPrices.get().value(1230), 15.0);

        state->setDemoMode(true);
        std::promise<void> open;
        if (c.loadWhileRestoring)
            saveHeldOrder(state->snapshots(), 2112000002, 77, open.get_future().share());
        state->setDemoMode(false);
        if (c.loadWhileRestoring) {
            QCoro::waitFor(state->ensureMarketPrices());
            EXPECT_TRUE(state->corporations.get().empty()) << "the restore still waits";
            open.set_value();
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !state->corporations.get().empty(); }));
        EXPECT_EQ(state->miningMarketPrices.get().value(1230), 15.0) << "the stored mining prices come back";
        if (!c.loadWhileRestoring)
            QCoro::waitFor(state->ensureMarketPrices());
        EXPECT_EQ(state->assetMarketPrices.get().value(34), 5.0);

        state.reset(); // the writes handed over are done before the store goes
        keychain = std::make_unique<platform::MemoryKeychain>();
        storeToken(2112000002, "Beta");
        start();
        ASSERT_TRUE(state->loadSnapshots());
        EXPECT_EQ(state->miningMarketPrices.get(), (QHash<qint64, double>{{1230, 15.0}}));
        EXPECT_EQ(state->rawMarketPrices.get(), (QHash<qint64, double>{{34, 5.0}}));
    }
}

// A load that started before the switch and ends after it stores nothing.
TEST_F(DemoModeTest, APriceLoadEndingInDemoModeKeepsTheSamplePricesAndWritesNothing)
{
    start();
    const testsupport::AnswerHold prices;
    server.route("GET", QStringLiteral("/latest/markets/prices/"),
                 testsupport::FakeResponse::json(R"([{"type_id":34,"average_price":9.5,"adjusted_price":9.5}])").heldBy(prices));
    auto loading = state->loadMarketPrices();
    state->setDemoMode(true);
    prices.release();
    QCoro::waitFor(std::move(loading));
    EXPECT_EQ(state->assetMarketPrices.get(), demo::demoPrices());
    EXPECT_TRUE(state->rawMarketPrices.get().isEmpty());
    state->snapshots().flush(); // a write handed over would be on disk by now
    EXPECT_FALSE(QFile::exists(platform::appDataDir() + QStringLiteral("/snapshots/prices.json")));
    EXPECT_FALSE(storage::SnapshotStore().load(QStringLiteral("prices")).has_value());
}

// The sample characters' plans are kept in memory: saving, renaming and deleting
// them in demo mode leaves the plans folder as it was, and leaving brings back the
// stored plans without the sample ones, also at the next start.
TEST_F(DemoModeTest, SamplePlansLiveInMemoryOnly)
{
    storeToken(2112000001, "Alpha");
    start();
    records::SkillPlan real;
    real.id = QUuid::createUuid();
    real.name = QStringLiteral("Real plan");
    real.characterID = 2112000001;
    real.createdAt = clock->now();
    real.modifiedAt = clock->now();
    real.entries = {{QUuid::createUuid(), 3300, 1}};
    state->plansStore().save(real);
    const DiskPicture before = diskPicture();

    state->setDemoMode(true);
    EXPECT_TRUE(state->plansStore().plans(real.characterID).isEmpty()) << "no real plan among the samples";
    records::SkillPlan sample = real;
    sample.characterID = demo::FirstCharacterID;
    state->plansStore().save(sample); // even under a stored plan's ID
    EXPECT_TRUE(state->plansStore().rename(sample.characterID, sample.id, QStringLiteral("Sample plan")));
    records::SkillPlan other = sample;
    other.id = QUuid::createUuid();
    state->plansStore().save(other);
    state->plansStore().remove(sample);
    EXPECT_EQ(state->plansStore().plans(demo::FirstCharacterID).size(), 1);
    EXPECT_EQ(diskPicture().files, before.files);

    state->setDemoMode(false);
    EXPECT_TRUE(state->plansStore().plans(demo::FirstCharacterID).isEmpty());
    ASSERT_EQ(state->plansStore().plans(real.characterID).size(), 1);
    EXPECT_EQ(state->plansStore().plans(real.characterID).front().name, QStringLiteral("Real plan"));
    EXPECT_EQ(diskPicture().files, before.files);
    EXPECT_TRUE(planning::PlansStore(platform::appDataPath(QStringLiteral("plans"))).plans(demo::FirstCharacterID).isEmpty());
}

} // namespace demo_mode_test
