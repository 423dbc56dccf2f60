// Pictures of the corporation detail for review, written only on request:
//   QUILLMERE_SHOTS_DIR=<folder> test_views --gtest_also_run_disabled_tests --gtest_filter='CorpShots.*'
// The corporation is found and loaded through the application's own operations,
// against the fake services: a director holding every role, then a member whose roles
// open nothing but the contracts.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "esi/EVESSOService.h"
#include "esi/EVEToken.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "staticdata/SDEImport.h"
#include "staticdata/SDEService.h"
#include "storage/SqliteDatabase.h"
#include "support/FakeImages.h"
#include "support/FakeServer.h"
#include "views/corporation/CorpDetailView.h"
#include "views/kit/Icons.h"
#include "views/shell/ContentView.h"
#include "support/InertStartupServices.h"
#include "views/shell/StartupSequence.h"
#include "views/ShotSupport.h"

using testsupport::FakeResponse;

namespace {

using shots::pump;

// The two characters' ids and the corporation id recur in the fake responses below: the
// corporation's ceo_id and the first contract's issuer are the director.
constexpr qint64 Director = 90000001;
constexpr qint64 Member = 90000002;
constexpr qint64 Corp = 98000001;

// The ESI path of one of the corporation's endpoints, where rest starts with "/".
QString corp(const char *rest)
{
    return QStringLiteral("/latest/corporations/%1%2").arg(Corp).arg(QLatin1String(rest));
}

// Registers every ESI response the corporation screens ask for, each with fixed JSON, so both
// shots show the same data.
void serve(testsupport::FakeServer &server)
{
    // Both characters are affiliated with the one corporation, so discovery finds it whichever
    // character is signed in.
    server.post(QStringLiteral("/latest/characters/affiliation/"),
                FakeResponse::json(QStringLiteral(R"([{"character_id":%1,"corporation_id":%3},{"character_id":%2,"corporation_id":%3}])")
                                       .arg(Director)
                                       .arg(Member)
                                       .arg(Corp)
                                       .toUtf8()));
    server.get(QStringLiteral("/latest/characters/%1/roles/").arg(Director),
               FakeResponse::json(R"({"roles":["Director","Accountant","Trader","Factory_Manager"]})"));
    // Station_Manager is none of the roles the tabs check, so only the Contracts tab, which needs
    // no role, shows for the member.
    server.get(QStringLiteral("/latest/characters/%1/roles/").arg(Member), FakeResponse::json(R"({"roles":["Station_Manager"]})"));
    // The name holds "&" and the division names below hold tag-like text, so the pictures show how
    // such text is drawn.
    server.get(corp("/"), FakeResponse::json(R"({"name":"Quillmere Logistics & Sons","ticker":"QLOG","ceo_id":90000001,"member_count":42})"));
    // Seven wallet divisions with a large balance, a negative one, several zero ones and small
    // ones, to show how each kind is drawn.
    server.get(corp("/wallets/"), FakeResponse::json(R"([{"division":1,"balance":1234567890.5},{"division":2,"balance":-2500000},)"
                                                     R"({"division":3,"balance":0},{"division":4,"balance":10},{"division":5,"balance":0},)"
                                                     R"({"division":6,"balance":0},{"division":7,"balance":5}])"));
    server.get(corp("/divisions/"), FakeResponse::json(R"({"wallet":[{"division":2,"name":"Industry <b>Fund</b>"}],)"
                                                       R"("hangar":[{"division":1,"name":"Main Hangar"},{"division":2,"name":"Ammo & Fuel"}]})"));
    // A single page of journal entries, newest first, with running balances.
    server.pagedGet(corp("/wallets/1/journal/"), QList<QByteArray>{R"([
        {"id":3,"date":"2026-05-14T10:00:00Z","ref_type":"player_donation","amount":50000000,"balance":1234567890.5,"description":"Aria Vale deposited cash into Quillmere Logistics & Sons' account"},
        {"id":2,"date":"2026-05-13T09:00:00Z","ref_type":"market_transaction","amount":-1250000,"balance":1184567890.5,"description":"Market: purchase of Tritanium"},
        {"id":1,"date":"2026-05-12T08:00:00Z","ref_type":"corporate_reward_payout","amount":3200000,"balance":1185817890.5,"description":"Corporate reward payout"}])"});
    server.get(corp("/wallets/1/transactions/"), FakeResponse::json(R"([
        {"transaction_id":1,"date":"2026-05-13T09:00:00Z","type_id":34,"quantity":250000,"unit_price":5,"is_buy":true,"client_id":1,"location_id":60003760,"journal_ref_id":2}])"));
    // One page of assets: an office at the station holding a container in division 1 (with
    // tritanium locked inside) and a ship and loose tritanium in division 2, plus a ship in a
    // solar-system hangar outside any office.
    server.pagedGet(corp("/assets/"), QList<QByteArray>{R"([
        {"item_id":1001,"type_id":27,"location_id":60003760,"location_type":"station","location_flag":"OfficeFolder","quantity":1,"is_singleton":true},
        {"item_id":1002,"type_id":3465,"location_id":1001,"location_type":"item","location_flag":"CorpSAG1","quantity":1,"is_singleton":true},
        {"item_id":1003,"type_id":34,"location_id":1002,"location_type":"item","location_flag":"Locked","quantity":1200000,"is_singleton":false},
        {"item_id":1004,"type_id":587,"location_id":1001,"location_type":"item","location_flag":"CorpSAG2","quantity":1,"is_singleton":true},
        {"item_id":1005,"type_id":34,"location_id":1001,"location_type":"item","location_flag":"CorpSAG2","quantity":40000,"is_singleton":false},
        {"item_id":1006,"type_id":587,"location_id":30000142,"location_type":"solar_system","location_flag":"Hangar","quantity":1,"is_singleton":true}])"});
    // Custom names for the container and the division 2 ship, the container's again with tag-like
    // text.
    server.post(corp("/assets/names/"), FakeResponse::json(R"([{"item_id":1002,"name":"Minerals <i>box</i>"},{"item_id":1004,"name":"Scout One"}])"));
    server.pagedGet(corp("/contracts/"), QList<QByteArray>{R"([
        {"contract_id":11,"issuer_id":90000001,"issuer_corporation_id":98000001,"assignee_id":0,"acceptor_id":0,"type":"item_exchange","status":"outstanding","for_corporation":true,"availability":"public","title":"Rifters & ammo","price":25000000,"date_issued":"2026-05-10T10:00:00Z","date_expired":"2026-05-24T10:00:00Z","start_location_id":60003760},
        {"contract_id":12,"issuer_id":90000002,"issuer_corporation_id":98000001,"assignee_id":90000001,"acceptor_id":0,"type":"courier","status":"in_progress","for_corporation":false,"availability":"personal","title":"Haul to Amarr","reward":4000000,"date_issued":"2026-05-11T10:00:00Z","date_expired":"2026-05-25T10:00:00Z","start_location_id":60003760}])"});
    // Pictures in plain colours: a row whose picture is missing shows the placeholder.
    for (const auto &[type, colour] : {std::pair<qint64, QColor>{34, QColor(160, 160, 170)}, {587, QColor(200, 80, 40)},
                                       {3465, QColor(60, 120, 200)}, {27, QColor(90, 160, 90)}})
        testsupport::serveTypeImage(server, type, QStringLiteral("icon"), testsupport::pngResponse(colour));
    // Resolves the characters' and the corporation's ids to names for the journal, contracts and
    // jobs.
    server.post(QStringLiteral("/latest/universe/names/"),
                FakeResponse::json(R"([{"id":90000001,"name":"Aria Vale","category":"character"},{"id":90000002,"name":"Bren Okafor","category":"character"},)"
                                   R"({"id":98000001,"name":"Quillmere Logistics & Sons","category":"corporation"}])"));
    // One sell order partly filled and one buy order, both at the station.
    server.pagedGet(corp("/orders/"), QList<QByteArray>{R"([
        {"order_id":1,"type_id":34,"location_id":60003760,"region_id":10000002,"volume_total":1000000,"volume_remain":400000,"price":5.1,"issued":"2026-05-12T00:00:00Z","duration":90,"range":"station"},
        {"order_id":2,"type_id":587,"location_id":60003760,"region_id":10000002,"volume_total":5,"volume_remain":5,"price":450000,"is_buy_order":true,"issued":"2026-05-13T00:00:00Z","duration":30,"range":"region"}])"});
    // One active manufacturing job whose end date lies well ahead of the run.
    server.pagedGet(corp("/industry/jobs/"), QList<QByteArray>{R"([
        {"job_id":1,"activity_id":1,"blueprint_id":1,"blueprint_location_id":1,"blueprint_type_id":691,"product_type_id":587,"duration":7200,"end_date":"2026-12-31T00:00:00Z","facility_id":60003760,"installer_id":90000001,"location_id":60003760,"output_location_id":1,"runs":10,"start_date":"2026-05-14T00:00:00Z","status":"active"}])"});
}

// Static data rows put into the database after the import, naming the types, groups, region,
// system and station that the fake responses refer to.
constexpr std::string_view Rows = R"(
INSERT INTO invSkillAttrs VALUES (3300, 164, 165, 1);
INSERT INTO invGroups VALUES (25, 'Frigate', 6, 1), (12, 'Cargo Container', 2, 1), (18, 'Mineral', 4, 1), (16, 'Office', 16, 1),
                             (105, 'Frigate Blueprint', 9, 1);
INSERT INTO invTypes VALUES (587, 'Rifter', 25, 1, 27289, 1), (3465, 'Large Cargo Container', 12, 1, 65, 1),
                            (34, 'Tritanium', 18, 1, 0.01, 1), (27, 'Office', 16, 1, 0, 1), (691, 'Rifter Blueprint', 105, 1, 0, 1);
INSERT INTO mapRegions VALUES (10000002, 'The Forge');
INSERT INTO mapSolarSystems VALUES (30000142, 'Jita', 10000002, 0.9459);
INSERT INTO staStations VALUES (60003760, 'Jita IV - Moon 4 - Caldari Navy Assembly Plant', 30000142);
)";

// Builds the static data the screens read names from: three empty source files let importSDE
// create the database, Rows then fills it, and the service loads it. Returns false if a source
// file cannot be created or the rows fail to insert.
bool loadStaticData(app::AppState &state)
{
    const QString source = QDir(platform::appDataDir()).filePath(QStringLiteral("sde-source"));
    QDir().mkpath(source);
    for (const char *file : {"groups.jsonl", "types.jsonl", "typeDogma.jsonl"}) {
        QFile empty(QDir(source).filePath(QLatin1String(file)));
        if (!empty.open(QIODevice::WriteOnly))
            return false;
    }
    const QString path = state.sde().databasePath();
    // The import result is not checked; a failed import shows up as the open or the insert below
    // failing.
    staticdata::importSDE(source, path);
    {
        const auto db = storage::SqliteDatabase::open(path);
        if (!db || !db->exec(Rows))
            return false;
    }
    return state.sde().loadDatabase();
}

// Signs in one character, lets the application discover its corporation, then shows the full
// content view on that corporation and saves a picture of each tab, followed by one of the view at
// a narrow width.
void shoot(const QString &folder, const QString &name, app::AppState &state, qint64 characterID)
{
    // Emptied first, so the second call finds the corporation afresh and the single-corporation
    // assert holds for each character.
    state.corporations.set({});
    records::EVECharacter character;
    character.id = characterID;
    // The names match the ones the fake universe-names response gives.
    character.name = characterID == Director ? QStringLiteral("Aria Vale") : QStringLiteral("Bren Okafor");
    character.corporationID = Corp;
    state.characters.set({character});
    // Runs the discovery coroutine to its end before going on, so the corporation exists when the
    // view is built.
    QCoro::waitFor(state.discoverCorporations());
    ASSERT_EQ(state.corporations.get().size(), 1u);

    views::ContentView view(state, nullptr, std::make_unique<testsupport::InertStartupServices>());
    view.resize(1200, 760);
    view.show();
    view.setSelection(views::SidebarSelection::corporation(state.corporations.get().front()));
    // The event loop runs so the loads against the fake server and the type pictures arrive before
    // the first grab.
    pump(1500);
    QTabWidget *tabs = view.corporationDetail()->tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        pump(400);
        // Files are named corp-<name>-<tab title in lower case>.png.
        view.grab().save(folder + QStringLiteral("/corp-%1-%2.png").arg(name, tabs->tabText(i).toLower()));
    }
    view.resize(760, 600);
    pump(400);
    view.grab().save(folder + QStringLiteral("/corp-%1-narrow.png").arg(name));
}

} // namespace

// Prefixed with DISABLED_ so gtest runs it only when asked to, and it skips unless a folder is
// given.
TEST(CorpShots, DISABLED_Save)
{
    const QString folder = qEnvironmentVariable("QUILLMERE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLMERE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    // Stored settings are cleared and every host, pictures included, is pointed at the fake
    // server, then synced so the state built below reads them.
    QSettings settings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
    settings.clear();
    testsupport::FakeServer server;
    for (const char *key : {"apiHost", "loginHost", "priceHost", "imageHost"})
        settings.setValue(QLatin1String(key), server.baseUrl().toString());
    settings.sync();
    // The data directory is emptied so no stored data from an earlier run reaches the shots.
    QDir(platform::appDataDir()).removeRecursively();
    QDir().mkpath(platform::appDataDir());
    views::icons::installTheme();
    serve(server);
    // Market prices are served here so the assets tab shows values.
    server.get(QStringLiteral("/latest/markets/prices/"),
               FakeResponse::json(R"([{"type_id":34,"average_price":5.2},{"type_id":587,"average_price":480000},{"type_id":3465,"average_price":9000}])"));

    // Both characters get a stored token with every scope that scopeText(true) names, expiring a
    // day after now, under the keychain service the environment names.
    auto keychain = std::make_unique<platform::MemoryKeychain>();
    const QStringList scopes = esi::EVESSOService::scopeText(true).split(QLatin1Char(' '));
    for (const qint64 id : {Director, Member}) {
        const esi::EVEToken token{id, QStringLiteral("Pilot"), QStringLiteral("access"), QStringLiteral("refresh"),
                                  QDateTime::currentDateTimeUtc().addDays(1), scopes};
        keychain->put(QStringLiteral("test.quillmere.shots"), QString::number(id), *esi::encodeToken(token));
    }
    app::AppEnvironment environment;
    // A real clock here, unlike the manual clock of the other corporation view tests.
    environment.clock = std::make_shared<platform::SystemClock>();
    environment.keychain = std::move(keychain);
    // Opening a URL always reports failure, so no browser is started.
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.quillmere.shots");
    app::AppState state(std::move(environment));
    // The static data must be in place before the first shot, or type and place names would not
    // resolve.
    ASSERT_TRUE(loadStaticData(state));

    shoot(folder, QStringLiteral("director"), state, Director);
    shoot(folder, QStringLiteral("member"), state, Member);
    SUCCEED();
}
