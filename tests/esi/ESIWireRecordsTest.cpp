/*
 * Checks the decoders for ESI wire records against sample JSON bodies kept as fixtures. A shared
 * table gives, for each record, its fixture, a decoder with its type erased, and JSON pointers to
 * its required and optional members. Helpers parse a fixture, then remove, null or replace the
 * member at a pointer, and dump the text back for the decoder to read. Further tests put values of
 * the wrong kind or date text in place, read decoded values back, and build killmail item chains
 * to probe the nesting limit. Every refusal is expected as common::json::JsonError.
 */
#include "esi/WireRecordsAssets.h"
#include "esi/WireRecordsCharacter.h"
#include "esi/WireRecordsCorporation.h"
#include "esi/WireRecordsIndustry.h"
#include "esi/WireRecordsKillmail.h"
#include "esi/WireRecordsUniverse.h"

#include <functional>

#include <QFile>

#include <gtest/gtest.h>

// Named, so that these names cannot meet another test file's in one unity batch.
namespace esi_wire_records_test {

using namespace esi;
using common::json::JsonError;
using Json = nlohmann::json;

namespace {

// Reads a fixture from the esi folder of the test data directory. A missing file is recorded as a
// failure that does not stop the test, so the other cases in a loop still run and report.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/esi/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

using Decode = std::function<void(const QByteArray &)>;

// Wraps decodeObject for one record type as a Decode, so cases of different types fit into one
// table. The decoded result is dropped; only whether the call throws is tested.
template<typename T>
Decode one()
{
    return [](const QByteArray &body) { (void)wire::decodeObject<T>(body); };
}

// Like one, for bodies that are a JSON array of the record.
template<typename T>
Decode list()
{
    return [](const QByteArray &body) { (void)wire::decodeList<T>(body); };
}

// Splits the pointer into its parent and its last token, then lets edit change that parent in
// place. For /skills/1/skill_id the parent is the element /skills/1 and the key is skill_id; for
// /roles/1 the parent is the roles array and the key is 1. The body is parsed and dumped again, so
// the fixture's layout does not matter, and the caller's text is left untouched.
QByteArray edited(const QByteArray &body, const char *pointer, const std::function<void(Json &parent, const std::string &key)> &edit)
{
    Json json = Json::parse(body.toStdString());
    const Json::json_pointer at(pointer);
    Json &parent = json[at.parent_pointer()];
    edit(parent, at.back());
    return QByteArray::fromStdString(json.dump());
}

QByteArray without(const QByteArray &body, const char *pointer)
{
    // On an array, the numeric last token erases that element and shifts the later ones down; on
    // an object, the member is removed by name.
    return edited(body, pointer, [](Json &parent, const std::string &key) {
        if (parent.is_array())
            parent.erase(std::stoul(key));
        else
            parent.erase(key);
    });
}

QByteArray nulled(const QByteArray &body, const char *pointer)
{
    // Keeps the key but sets its value to null, the second way a member can be missing on the
    // wire.
    return edited(body, pointer, [](Json &parent, const std::string &key) {
        if (parent.is_array())
            parent[std::stoul(key)] = nullptr;
        else
            parent[key] = nullptr;
    });
}

QByteArray replaced(const QByteArray &body, const char *pointer, Json value)
{
    // Overwrites the array slot or member with value. This puts a wrong-kind value or date text
    // where a valid value stood.
    return edited(body, pointer, [&value](Json &parent, const std::string &key) {
        if (parent.is_array())
            parent[std::stoul(key)] = value;
        else
            parent[key] = value;
    });
}

// Every record: its sample decodes, each required member missing or null fails the
// whole body (for lists: one bad element fails them all, nested ones included), and
// each optional member missing or null still decodes.
struct RecordCase
{
    // File name under the esi test data directory.
    const char *fixture;
    // Decoder for the whole body, whether an object or a list.
    Decode decode;
    // Pointers whose removal or null must make the decode throw.
    std::vector<const char *> required;
    // Pointers whose removal or null must still decode.
    std::vector<const char *> optional;
};

const std::vector<RecordCase> &recordCases()
{
    // Built once and shared by three tests. Each required pointer has to exist in its fixture:
    // erasing a key that is not there changes nothing, so the body would still decode and the
    // throw check would fail. List pointers pick different element indices and nested paths such
    // as /victim/items/1/items/0/items/0/flag, so a bad member at any depth fails the whole body.
    // corporation.json serves two record types, each with its own required and optional sets.
    static const std::vector<RecordCase> cases = {
        {"character_public.json", one<ESICharacterPublic>(), {"/name"}, {"/birthday", "/security_status", "/corporation_id", "/alliance_id"}},
        {"skills.json", one<ESISkillsResponse>(),
         {"/skills", "/total_sp", "/skills/1/skill_id", "/skills/2/skillpoints_in_skill", "/skills/0/trained_skill_level", "/skills/0/active_skill_level"},
         {"/unallocated_sp"}},
        {"skillqueue.json", list<ESISkillQueueItem>(), {"/1/queue_position", "/2/skill_id", "/0/finished_level"},
         {"/0/start_date", "/0/finish_date", "/0/training_start_sp", "/0/level_end_sp", "/0/level_start_sp"}},
        {"location.json", one<ESILocationRaw>(), {"/solar_system_id"}, {"/station_id"}},
        {"ship.json", one<ESIShipRaw>(), {"/ship_type_id", "/ship_item_id", "/ship_name"}, {}},
        {"clones.json", one<ESIClonesRaw>(),
         {"/jump_clones", "/jump_clones/1/jump_clone_id", "/jump_clones/0/location_id", "/jump_clones/0/location_type", "/jump_clones/1/implants"},
         {"/last_clone_jump_date"}},
        {"wallet_journal.json", list<ESIWalletJournalEntry>(), {"/2/id", "/1/date", "/0/ref_type", "/2/description"},
         {"/0/amount", "/0/balance", "/0/first_party_id", "/0/second_party_id", "/0/reason", "/1/tax", "/1/tax_receiver_id", "/0/context_id",
          "/0/context_id_type"}},
        {"wallet_transactions.json", list<ESIWalletTransactionRaw>(),
         {"/0/transaction_id", "/1/date", "/0/type_id", "/0/quantity", "/0/unit_price", "/1/is_buy", "/0/client_id", "/0/location_id"},
         {"/0/is_personal", "/0/journal_ref_id"}},
        {"loyalty_points.json", list<ESILoyaltyEntry>(), {"/1/corporation_id", "/0/loyalty_points"}, {}},
        {"universe_names.json", list<ESINameResult>(), {"/0/id", "/1/name", "/1/category"}, {}},
        {"region_orders.json", list<Order>(), {"/1/price", "/0/location_id"}, {"/0/order_id"}},
        {"market_prices.json", list<ESIMarketPrice>(), {"/2/type_id"}, {"/0/adjusted_price", "/0/average_price"}},
        {"station.json", one<ESIStationInfo>(), {"/name", "/system_id"}, {"/station_id"}},
        {"structure.json", one<ESIStructureInfo>(), {"/name", "/solar_system_id"}, {"/owner_id"}},
        {"corporation.json", one<ESICorporationInfo>(), {"/name", "/ticker"}, {"/date_founded"}},
        {"alliance.json", one<ESIAllianceInfo>(), {"/name", "/ticker"}, {}},
        {"corporation.json", one<ESICorporationDetail>(), {"/name", "/ticker"},
         {"/alliance_id", "/ceo_id", "/member_count", "/tax_rate", "/date_founded", "/home_station_id", "/description"}},
        {"affiliation.json", list<ESIAffiliation>(), {"/1/character_id", "/0/corporation_id"}, {"/0/alliance_id"}},
        {"roles.json", one<ESICharacterRolesRaw>(), {}, {"/roles"}},
        {"corporation_wallets.json", list<ESICorpWalletRaw>(), {"/1/division", "/0/balance"}, {}},
        {"divisions.json", one<ESICorpDivisionsRaw>(), {"/wallet/3/division", "/hangar/0/division"}, {"/wallet", "/hangar", "/wallet/2/name"}},
        {"assets.json", list<ESIAssetRaw>(),
         {"/0/item_id", "/1/type_id", "/0/location_id", "/0/location_type", "/1/location_flag", "/0/quantity", "/1/is_singleton"},
         {"/1/is_blueprint_copy"}},
        {"asset_names.json", list<ESIAssetName>(), {"/1/item_id", "/0/name"}, {}},
        {"contracts.json", list<ESIContractRaw>(),
         {"/0/contract_id", "/0/type", "/1/status", "/0/issuer_id", "/0/assignee_id", "/1/acceptor_id", "/0/date_issued", "/0/date_expired",
          "/1/availability", "/0/for_corporation"},
         {"/0/title", "/0/issuer_corporation_id", "/0/start_location_id", "/0/end_location_id", "/0/price", "/0/reward", "/0/volume",
          "/0/date_completed"}},
        {"contract_items.json", list<ESIContractItemRaw>(),
         {"/0/record_id", "/1/type_id", "/0/quantity", "/1/is_singleton", "/0/is_included"}, {"/0/raw_quantity"}},
        {"contract_bids.json", list<ESIContractBidRaw>(), {"/0/bid_id", "/0/bidder_id", "/0/amount", "/0/date_bid"}, {}},
        {"orders.json", list<ESIMarketOrderRaw>(),
         {"/0/order_id", "/0/type_id", "/1/location_id", "/0/region_id", "/0/volume_total", "/0/volume_remain", "/1/price", "/1/is_corporation",
          "/0/issued", "/0/duration", "/1/range"},
         {"/0/is_buy_order", "/1/state", "/0/min_volume", "/0/escrow"}},
        {"corporation_orders.json", list<ESICorpMarketOrderRaw>(),
         {"/0/order_id", "/1/type_id", "/0/location_id", "/1/region_id", "/0/volume_total", "/0/volume_remain", "/0/price", "/1/issued",
          "/0/duration", "/0/range"},
         {"/0/is_buy_order", "/0/wallet_division", "/0/issued_by", "/0/min_volume", "/0/escrow"}},
        {"industry_jobs.json", list<ESIIndustryJobRaw>(),
         {"/1/job_id", "/0/activity_id", "/0/blueprint_id", "/0/blueprint_location_id", "/0/blueprint_type_id", "/0/duration", "/1/end_date",
          "/0/facility_id", "/0/installer_id", "/1/output_location_id", "/0/runs", "/0/start_date", "/1/station_id", "/0/status"},
         {"/0/completed_character_id", "/0/completed_date", "/0/cost", "/0/licensed_runs", "/0/pause_date", "/0/probability",
          "/0/product_type_id", "/0/successful_runs"}},
        {"corporation_industry_jobs.json", list<ESICorpIndustryJobRaw>(),
         {"/0/job_id", "/0/activity_id", "/0/blueprint_id", "/0/blueprint_location_id", "/0/blueprint_type_id", "/0/duration", "/0/end_date",
          "/0/facility_id", "/0/installer_id", "/0/location_id", "/0/output_location_id", "/0/runs", "/0/start_date", "/0/status"},
         {"/0/cost", "/0/licensed_runs"}},
        {"mining.json", list<ESIMiningEntryRaw>(), {"/0/date", "/1/quantity", "/0/solar_system_id", "/0/type_id"}, {}},
        {"planets.json", list<ESIPlanetSummaryRaw>(),
         {"/0/last_update", "/0/num_pins", "/0/owner_id", "/0/planet_id", "/0/planet_type", "/0/solar_system_id", "/0/upgrade_level"}, {}},
        {"planet_layout.json", one<ESIPlanetLayoutRaw>(),
         {"/pins", "/routes", "/links", "/pins/0/latitude", "/pins/1/longitude", "/pins/2/pin_id", "/pins/0/type_id", "/pins/0/contents/0/amount",
          "/pins/0/contents/0/type_id", "/pins/1/extractor_details/heads/0/head_id", "/pins/1/extractor_details/heads/0/latitude",
          "/pins/1/extractor_details/heads/0/longitude", "/routes/1/content_type_id", "/routes/0/destination_pin_id", "/routes/1/quantity",
          "/routes/0/route_id", "/routes/0/source_pin_id", "/links/1/destination_pin_id", "/links/0/link_level", "/links/0/source_pin_id"},
         {"/pins/0/contents", "/pins/1/expiry_time", "/pins/1/extractor_details", "/pins/0/install_time", "/pins/1/last_cycle_start",
          "/pins/2/schematic_id", "/pins/1/extractor_details/cycle_time", "/pins/1/extractor_details/head_radius",
          "/pins/1/extractor_details/heads", "/pins/1/extractor_details/product_type_id", "/pins/1/extractor_details/qty_per_cycle",
          "/routes/0/waypoints"}},
        {"killmails_recent.json", list<ESIKillmailSummaryRaw>(), {"/0/killmail_id", "/1/killmail_hash"}, {}},
        {"killmail.json", one<ESIKillmailRaw>(),
         {"/killmail_id", "/killmail_time", "/solar_system_id", "/victim", "/attackers", "/victim/damage_taken", "/victim/ship_type_id",
          "/victim/items/0/flag", "/victim/items/1/item_type_id", "/victim/items/0/singleton", "/victim/items/1/items/0/items/0/flag",
          "/attackers/1/damage_done", "/attackers/0/final_blow", "/attackers/1/security_status"},
         {"/victim/alliance_id", "/victim/character_id", "/victim/corporation_id", "/victim/faction_id", "/victim/items",
          "/victim/items/0/quantity_destroyed", "/victim/items/1/quantity_dropped", "/victim/items/1/items", "/attackers/0/alliance_id",
          "/attackers/0/character_id", "/attackers/0/corporation_id", "/attackers/1/faction_id", "/attackers/0/ship_type_id",
          "/attackers/0/weapon_type_id"}},
    };
    return cases;
}

} // namespace

// The baseline for the tests below. If a sample itself failed to decode, the checks that expect
// failure could pass for the wrong reason.
TEST(ESIWireRecords, EverySampleDecodes)
{
    for (const auto &c : recordCases()) {
        SCOPED_TRACE(c.fixture);
        EXPECT_NO_THROW(c.decode(fixture(c.fixture)));
    }
}

TEST(ESIWireRecords, MissingOrNullRequiredMemberFailsTheWholeBody)
{
    for (const auto &c : recordCases()) {
        // Each fixture is loaded once per record. without and nulled each edit a parsed copy, so
        // every member is tested against the intact sample.
        const QByteArray body = fixture(c.fixture);
        for (const char *member : c.required) {
            SCOPED_TRACE(std::string(c.fixture) + " " + member);
            // Both a removed member and a nulled one must throw JsonError specifically, not some
            // other exception.
            EXPECT_THROW(c.decode(without(body, member)), JsonError);
            EXPECT_THROW(c.decode(nulled(body, member)), JsonError);
        }
    }
}

TEST(ESIWireRecords, MissingOrNullOptionalMemberStillDecodes)
{
    for (const auto &c : recordCases()) {
        const QByteArray body = fixture(c.fixture);
        for (const char *member : c.optional) {
            SCOPED_TRACE(std::string(c.fixture) + " " + member);
            // An optional member treats both missing and null as absent.
            EXPECT_NO_THROW(c.decode(without(body, member)));
            EXPECT_NO_THROW(c.decode(nulled(body, member)));
        }
    }
}

// Each case puts a value of the wrong JSON kind in place of one member and expects JsonError. The
// cases are a number with a fraction where an integer belongs, a boolean and a number swapped
// either way, text where a number belongs, and bad elements inside arrays of integers or of text.
TEST(ESIWireRecords, ValuesOfTheWrongKindFail)
{
    const struct {
        const char *why;
        const char *fixture;
        Decode decode;
        const char *member;
        Json value;
    } cases[] = {
        {"an integer with a fraction", "mining.json", list<ESIMiningEntryRaw>(), "/0/quantity", 12.5},
        {"a job's runs with a fraction", "industry_jobs.json", list<ESIIndustryJobRaw>(), "/1/runs", 2.5},
        {"a killmail item's singleton is an integer, not a boolean", "killmail.json", one<ESIKillmailRaw>(), "/victim/items/0/singleton", true},
        {"a boolean is never a number", "assets.json", list<ESIAssetRaw>(), "/0/is_singleton", 1},
        {"a number is never a boolean", "assets.json", list<ESIAssetRaw>(), "/0/quantity", true},
        {"a present optional of the wrong kind", "character_public.json", one<ESICharacterPublic>(), "/alliance_id", "99000001"},
        {"a pin latitude as text", "planet_layout.json", one<ESIPlanetLayoutRaw>(), "/pins/0/latitude", "1.25"},
        {"an implant that is not an integer", "clones.json", one<ESIClonesRaw>(), "/jump_clones/0/implants/1", "9941"},
        {"a role that is not text", "roles.json", one<ESICharacterRolesRaw>(), "/roles/1", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(c.decode(replaced(fixture(c.fixture), c.member, c.value)), JsonError);
    }
    // The two place records differ only in the key of the system, and each refuses the other's.
    EXPECT_THROW((void)wire::decodeObject<ESIStationInfo>(R"({"name":"A","solar_system_id":1})"), JsonError);
    EXPECT_THROW((void)wire::decodeObject<ESIStructureInfo>(R"({"name":"A","system_id":1})"), JsonError);
    // Text that is not JSON at all also comes back as JsonError. An object where a list is
    // expected is refused rather than read as a single element.
    EXPECT_THROW((void)wire::decodeList<ESIAssetName>("not json"), JsonError);
    EXPECT_THROW((void)wire::decodeList<ESIAssetName>(R"({"item_id":1,"name":"x"})"), JsonError);
}

// Records use one of three date readings. The standard one accepts whole seconds and rejects
// fractional seconds or any other text. The lenient one accepts whole or fractional seconds but
// not a day alone. Text dates are kept as strings and never checked. A present optional date is
// held to its record's reading, while ESICorporationInfo does not read date_founded at all.
TEST(ESIWireRecords, DatesFollowTheReadingOfEachRecord)
{
    const struct {
        const char *why;
        const char *fixture;
        Decode decode;
        const char *member;
        const char *text;
        bool decodes;
    } cases[] = {
        {"standard: whole seconds", "wallet_journal.json", list<ESIWalletJournalEntry>(), "/0/date", "2025-03-01T10:20:30Z", true},
        {"standard: fractional seconds fail the page", "wallet_journal.json", list<ESIWalletJournalEntry>(), "/0/date", "2025-03-01T10:20:30.5Z", false},
        {"standard: transactions", "wallet_transactions.json", list<ESIWalletTransactionRaw>(), "/1/date", "2025-03-01T10:20:30.5Z", false},
        {"standard: skill queue", "skillqueue.json", list<ESISkillQueueItem>(), "/0/finish_date", "2024-05-01T12:00:00.5Z", false},
        {"standard: clones", "clones.json", one<ESIClonesRaw>(), "/last_clone_jump_date", "2025-02-01T08:00:00.25Z", false},
        {"standard: a present optional date must read", "character_public.json", one<ESICharacterPublic>(), "/birthday", "yesterday", false},
        {"standard: a corporation's founding", "corporation.json", one<ESICorporationDetail>(), "/date_founded", "2016-05-01T12:00:00.5Z", false},
        {"short corporation reading ignores the date", "corporation.json", one<ESICorporationInfo>(), "/date_founded", "2016-05-01T12:00:00.5Z", true},
        {"lenient: fractional seconds", "orders.json", list<ESIMarketOrderRaw>(), "/1/issued", "2025-03-01T10:20:30.5Z", true},
        {"lenient: whole seconds", "corporation_orders.json", list<ESICorpMarketOrderRaw>(), "/0/issued", "2025-03-01T10:20:30Z", true},
        {"lenient: a day alone fails", "orders.json", list<ESIMarketOrderRaw>(), "/0/issued", "2025-03-01", false},
        {"text dates are never looked into", "contracts.json", list<ESIContractRaw>(), "/0/date_issued", "not a date", true},
        {"text dates: killmail time", "killmail.json", one<ESIKillmailRaw>(), "/killmail_time", "whenever", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The date text replaces the member in a parsed copy, so each case changes only that one
        // value.
        const QByteArray body = replaced(fixture(c.fixture), c.member, c.text);
        if (c.decodes)
            EXPECT_NO_THROW(c.decode(body));
        else
            EXPECT_THROW(c.decode(body), JsonError);
    }

    // The error message names the refused text, here the day-only issued value of the first order.
    try {
        (void)wire::decodeList<ESIMarketOrderRaw>(replaced(fixture("orders.json"), "/0/issued", "2025-03-01"));
        FAIL() << "expected a decoding error";
    } catch (const JsonError &error) {
        EXPECT_NE(std::string(error.what()).find("Cannot parse date: 2025-03-01"), std::string::npos) << error.what();
    }

    // The lenient reading keeps milliseconds: the first sample order's issued time decodes as
    // 10:20:30.123 UTC.
    const auto orders = wire::decodeList<ESIMarketOrderRaw>(fixture("orders.json"));
    EXPECT_EQ(orders[0].issued, QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30, 123), Qt::UTC));
    // A standard date decodes as a UTC time.
    const auto journal = wire::decodeList<ESIWalletJournalEntry>(fixture("wallet_journal.json"));
    EXPECT_EQ(journal[0].date, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
}

// Reads decoded samples back, to check that values, empty optionals and nesting all survive and
// not only that decoding succeeds.
TEST(ESIWireRecords, SamplesKeepTheirValues)
{
    const auto skills = wire::decodeObject<ESISkillsResponse>(fixture("skills.json"));
    ASSERT_EQ(skills.skills.size(), 3u);
    EXPECT_EQ(skills.skills[1].skill_id, 3300);
    EXPECT_EQ(skills.total_sp, 301255);
    EXPECT_EQ(skills.unallocated_sp, 12000);

    const auto jobs = wire::decodeList<ESIIndustryJobRaw>(fixture("industry_jobs.json"));
    EXPECT_EQ(jobs[0].end_date, QStringLiteral("2025-03-01T12:00:00.000Z")) << "text dates stay exactly as sent";
    EXPECT_EQ(jobs[0].cost, 150.0);
    EXPECT_FALSE(jobs[0].pause_date.has_value());
    EXPECT_FALSE(jobs[1].cost.has_value());

    const auto layout = wire::decodeObject<ESIPlanetLayoutRaw>(fixture("planet_layout.json"));
    ASSERT_EQ(layout.pins.size(), 3u);
    EXPECT_FALSE(layout.pins[1].contents.has_value()) << "absent is not empty";
    ASSERT_TRUE(layout.pins[2].extractor_details.has_value()) << "an empty object is present";
    // The object is present but has no members, so its optional heads stay absent.
    EXPECT_FALSE(layout.pins[2].extractor_details->heads.has_value());
    EXPECT_EQ(layout.routes[0].waypoints, std::vector<qint64>{1003});
    EXPECT_FALSE(layout.routes[1].waypoints.has_value());
    EXPECT_EQ(layout.routes[1].quantity, 40.5);
    // Required arrays may be empty; only a missing or null array fails.
    const auto empty = wire::decodeObject<ESIPlanetLayoutRaw>(R"({"pins":[],"routes":[],"links":[]})");
    EXPECT_TRUE(empty.pins.empty() && empty.routes.empty() && empty.links.empty());

    const auto killmail = wire::decodeObject<ESIKillmailRaw>(fixture("killmail.json"));
    ASSERT_TRUE(killmail.victim.items.has_value());
    // The second victim item is a container whose singleton is 2, with items nested three levels
    // below it.
    const auto &container = (*killmail.victim.items)[1];
    EXPECT_EQ(container.singleton, 2);
    ASSERT_TRUE(container.items.has_value());
    ASSERT_TRUE((*container.items)[0].items.has_value());
    EXPECT_EQ((*(*container.items)[0].items)[0].quantity_dropped, 100) << "three levels of items";
    EXPECT_EQ(killmail.attackers[0].security_status, -10.0);
    EXPECT_FALSE(killmail.attackers[1].ship_type_id.has_value());
    EXPECT_FALSE(killmail.victim.alliance_id.has_value());

    // An empty object leaves roles absent, while an empty array gives a present but empty list;
    // optional members keep these two cases apart.
    const auto roles = wire::decodeObject<ESICharacterRolesRaw>("{}");
    EXPECT_FALSE(roles.roles.has_value());
    EXPECT_EQ(wire::decodeObject<ESICharacterRolesRaw>(R"({"roles":[]})").roles, std::vector<QString>{});

    // Both division lists are optional, so an empty object decodes with neither present.
    const auto divisions = wire::decodeObject<ESICorpDivisionsRaw>("{}");
    EXPECT_FALSE(divisions.wallet.has_value());
    EXPECT_FALSE(divisions.hangar.has_value());

    const auto items = wire::decodeList<ESIContractItemRaw>(fixture("contract_items.json"));
    // A negative raw_quantity is kept as sent, not refused.
    EXPECT_EQ(items[0].raw_quantity, -1);
    // An empty list body decodes to no records.
    EXPECT_TRUE(wire::decodeList<ESIPlanetSummaryRaw>("[]").empty());
}

// The lambda builds a single chain of items, innermost first. With levels 1 it is one item with no
// items, and each loop round wraps the previous item, so the chain is levels items deep. The chain
// replaces the victim's items in the sample killmail. MaxNesting levels must decode, and one level
// more must throw.
TEST(ESIWireRecords, ItemNestingFarBeyondRealContainersFails)
{
    auto nestedKillmail = [](int levels) {
        Json item = {{"flag", 0}, {"item_type_id", 34}, {"singleton", 0}};
        for (int i = 1; i < levels; ++i)
            item = {{"flag", 0}, {"item_type_id", 34}, {"singleton", 0}, {"items", Json::array({item})}};
        Json killmail = Json::parse(fixture("killmail.json").toStdString());
        killmail["victim"]["items"] = Json::array({item});
        return killmail;
    };
    // Read through the records directly, so the limit holds whatever the text parser allows.
    EXPECT_NO_THROW((void)ESIKillmailRaw::fromJson(nestedKillmail(ESIKillmailRaw::Victim::Item::MaxNesting)));
    EXPECT_THROW((void)ESIKillmailRaw::fromJson(nestedKillmail(ESIKillmailRaw::Victim::Item::MaxNesting + 1)), JsonError);
}

} // namespace esi_wire_records_test
