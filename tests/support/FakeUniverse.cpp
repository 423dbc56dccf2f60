/*
 * Builds a deterministic fake universe of characters, corporations, killmails and market data and
 * installs it as routes on a FakeServer. Records are never stored: each is computed on demand from
 * the universe seed, a character index, a record kind and a position through roll() and a Dice
 * stream, so the same inputs always give the same JSON. install() sets a gate that refuses tokens
 * of an older epoch, then adds per-character routes, corporation routes for directors and shared
 * routes; handlers call back into the record functions, so growth added by grow() shows in later
 * answers.
 */
#include "support/FakeUniverse.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QCryptographicHash>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include "esi/EVESSOService.h"
#include "support/FakeSSO.h"
#include "support/FakeServer.h"

namespace testsupport {

namespace {

using nlohmann::json;

// ID bases keep each kind of entity in a range of its own; universe characters count up from here
// by index, so index 0 is 2112000001.
constexpr qint64 CharacterBase = 2112000001;
// The universe's three corporations are CorporationBase + 0..2 and its one alliance is
// AllianceBase; the Other ranges below hold everyone outside the universe.
constexpr qint64 CorporationBase = 98000001;
constexpr qint64 AllianceBase = 99000001;
// Everyone else who trades, fights and signs contracts with the universe's characters.
constexpr qint64 OtherCharacterBase = 95000000;
// Outsiders: 200 characters, 40 corporations and 10 alliances, each numbered up from its base;
// otherCorporationOf and otherAllianceOf tie them together by arithmetic.
constexpr qint64 OtherCorporationBase = 98100000;
constexpr qint64 OtherAllianceBase = 99100000;
constexpr int OtherCharacters = 200;
constexpr int OtherCorporations = 40;
constexpr int OtherAlliances = 10;
constexpr int UniverseCorporations = 3;

// Bases of the per-record ID ranges; each character's records are offset by its index times a
// stride (PerCharacter, ten times it for items, or a smaller stride where the code says so), so
// characters' IDs stay apart while their counts fit that stride.
constexpr qint64 ItemBase = 1000000000000;
constexpr qint64 JournalBase = 20000000000;
constexpr qint64 TransactionBase = 6000000000;
constexpr qint64 ContractBase = 200000000;
constexpr qint64 OrderBase = 6500000000;
constexpr qint64 JobBase = 500000000;
constexpr qint64 KillmailBase = 100000000;
// planet_id is PlanetBase + index * 16 + colony number.
constexpr qint64 PlanetBase = 40009077;
// The killboard's pages hold this many entries; a shorter page is the last one.
constexpr int KillboardPage = 1000;
constexpr int PerCharacter = 1000000; // ID room per character in every ID range
// Corporation items are made by the asset generator as if for a character this far
// past any the universe has, so their IDs never meet a member's.
constexpr int CorporationItemOwner = 100000;

// Record kinds mixed into roll(), so two generators using the same position still draw different
// numbers; a new kind must go at the end, or the numbers of later kinds, and so their data,
// change.
enum Kind {
    KindSkills = 1, KindQueue, KindAttributes, KindWallet, KindJournal, KindTransactions, KindAssets, KindOrders,
    KindHistory, KindContracts, KindContractItems, KindBids, KindMining, KindJobs, KindPlanets, KindPins, KindKills,
    KindClones, KindPrices,
};

// A named location: for stations and structures systemID is the solar system, for systems it holds
// the region, and regions and NPC corporations leave it 0.
struct Place
{
    qint64 id;
    qint64 systemID;
    const char *name;
};

// Station IDs lie below ItemBase and structure IDs at or above it; location(), clones() and
// asset() tell the two apart by that comparison.
const Place Stations[] = {
    {60003760, 30000142, "Jita IV - Moon 4 - Caldari Navy Assembly Plant"},
    {60008494, 30002187, "Amarr VIII (Oris) - Emperor Family Academy"},
    {60011866, 30002659, "Dodixie IX - Moon 20 - Federation Navy Assembly Plant"},
    {60004588, 30002510, "Rens VI - Moon 8 - Brutor Tribe Treasury"},
    {60005686, 30002053, "Hek VIII - Moon 12 - Boundless Creation Factory"},
};
const Place Structures[] = {
    {1035466617946, 30000144, "Perimeter - Tranquility Trading Tower"},
    {1022734985679, 30002187, "Amarr - Throne of the Empress"},
    {1041466299547, 30004759, "1DQ1-A - Imperial Palace"},
};
// regionOf looks the region up in this table.
const Place Systems[] = {
    {30000142, 10000002, "Jita"},      {30000144, 10000002, "Perimeter"}, {30002187, 10000043, "Amarr"},
    {30002659, 10000032, "Dodixie"},   {30002510, 10000030, "Rens"},      {30002053, 10000042, "Hek"},
    {30004759, 10000060, "1DQ1-A"},    {30002813, 10000033, "Tama"},
};
const Place Regions[] = {
    {10000002, 0, "The Forge"}, {10000043, 0, "Domain"},     {10000032, 0, "Sinq Laison"}, {10000030, 0, "Heimatar"},
    {10000042, 0, "Metropolis"}, {10000060, 0, "Delve"},     {10000033, 0, "The Citadel"},
};
const Place NpcCorporations[] = {
    {1000125, 0, "CONCORD"}, {1000035, 0, "Caldari Navy"}, {1000419, 0, "Paragon Outreach Foundation"},
    {1000182, 0, "Tribal Liberation Force"},
};
const char *const CorporationNames[UniverseCorporations] = {"Quiet Ledger Inc.", "Northwind Salvage", "Ember Forge Works"};
const char *const CorporationTickers[UniverseCorporations] = {"QLI", "NWS", "EFW"};
const char *const FirstNames[] = {"Aria", "Bren", "Cato", "Dova", "Esk", "Fenn", "Gale", "Hiro", "Ilsa", "Juno"};
const char *const LastNames[] = {"Vell", "Marr", "Oskan", "Thale", "Quorin", "Ibsen", "Kadri", "Lune"};

const qint64 ShipTypes[] = {587, 603, 626, 24698, 17738, 22852, 11567};
const qint64 ModuleTypes[] = {2048, 438, 5973, 2281, 3841, 2205, 12058, 2873, 31718, 1999};
const qint64 MineralTypes[] = {34, 35, 36, 37, 38, 39, 40};
const qint64 OreTypes[] = {1230, 1228, 1224, 18, 17470, 46676};
const qint64 ChargeTypes[] = {238, 21894, 12608, 2629};
const qint64 BlueprintTypes[] = {688, 955, 1137, 2047};
const qint64 ContainerTypes[] = {3465, 3466, 17366};
const qint64 PlanetTypes[] = {2268, 2393, 2396, 2390, 2392, 3645, 9828};
const qint64 ImplantTypes[] = {9899, 9941, 9942, 10216, 13283};
const char *const PlanetKinds[] = {"barren", "temperate", "lava", "gas", "ice", "oceanic", "plasma", "storm"};
// Pin types of a colony: command center, extractor control unit, basic industry,
// storage facility and launchpad.
constexpr qint64 CommandCenterType = 2254;
constexpr qint64 ExtractorType = 3060;
constexpr qint64 FactoryType = 2473;
constexpr qint64 StorageType = 2541;
constexpr qint64 LaunchpadType = 2544;

// Element count of a built-in array as an int, for modulo and loop bounds.
template<typename T, std::size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

// Scrambles a 64-bit value into a well-spread one; roll() and Dice build every draw from it, so
// any change here changes every generated record.
quint64 mix(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A small stream of numbers drawn from one seed.
class Dice
{
public:
    // Each next() feeds the last output back through mix, so a Dice repeats its sequence for the
    // same seed; generators make a fresh Dice from roll() for each record.
    explicit Dice(quint64 seed) : m_state(seed) {}
    quint64 next() { return m_state = mix(m_state); }
    // below(n) lies in 0..n-1 and is 0 for n <= 0; between(low, high) includes both ends, so
    // between(1, 20) gives 1 to 20.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    qint64 between(qint64 low, qint64 high) { return low + qint64(next() % quint64(high - low + 1)); }
    // Keeps the top 53 bits, a double's precision, and divides by 2^53, giving a value in [0, 1).
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    // chance(0.3) is true for about three draws in ten.
    bool chance(double p) { return unit() < p; }
    template<typename T, std::size_t N>
    const T &pick(const T (&table)[N]) { return table[below(int(N))]; }

private:
    quint64 m_state;
};

std::string text(const QString &value)
{
    return value.toStdString();
}

std::string isoDate(const QDateTime &date)
{
    // UTC in ISO 8601 without fractions, ending in Z.
    return text(date.toUTC().toString(Qt::ISODate));
}

// Whole cents, as the API writes amounts.
double cents(double value)
{
    // 1234.567 becomes 1234.57; the result stays a double.
    return std::round(value * 100.0) / 100.0;
}

QByteArray body(const json &value)
{
    // Compact JSON text without indentation.
    return QByteArray::fromStdString(value.dump());
}

// A type's reference price, seeded by the type ID alone and not by the universe seed, so every
// universe prices a type alike and transactions, orders and market prices cluster around it. The
// two IDs tested first take a range of 18 to 90 billion; ships, minerals with planet products,
// ores with charges, blueprints and all others each get their own range.
double basePrice(qint64 typeID)
{
    Dice dice(mix(quint64(typeID) * 7919));
    const auto in = [typeID](const auto &table) { return std::find(std::begin(table), std::end(table), typeID) != std::end(table); };
    if (typeID == 11567 || typeID == 22852)
        return cents(dice.between(18, 90) * 1e9);
    if (in(ShipTypes))
        return cents(dice.between(300'000, 600'000'000) * 1.0);
    if (in(MineralTypes) || in(PlanetTypes))
        return cents(2 + dice.unit() * 900);
    if (in(OreTypes) || in(ChargeTypes))
        return cents(5 + dice.unit() * 400);
    if (in(BlueprintTypes))
        return cents(dice.between(1'000'000, 80'000'000) * 1.0);
    return cents(dice.between(10'000, 30'000'000) * 1.0);
}

// Sorted union of all type tables without duplicates: the list marketPrices walks.
std::vector<qint64> everyPricedType()
{
    std::vector<qint64> types;
    const auto add = [&types](const auto &table) { types.insert(types.end(), std::begin(table), std::end(table)); };
    add(ShipTypes);
    add(ModuleTypes);
    add(MineralTypes);
    add(OreTypes);
    add(ChargeTypes);
    add(BlueprintTypes);
    add(ContainerTypes);
    add(PlanetTypes);
    add(ImplantTypes);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

// A random outsider, 95000000 to 95000199.
qint64 otherCharacter(Dice &dice)
{
    return OtherCharacterBase + dice.below(OtherCharacters);
}

// Outsiders are dealt to the 40 outside corporations in turn: character 95000045 belongs to
// 98100005.
qint64 otherCorporationOf(qint64 characterID)
{
    return OtherCorporationBase + (characterID - OtherCharacterBase) % OtherCorporations;
}

// Only the first 30 outside corporations have an alliance, ten shared in turn: 98100025 belongs to
// 99100005, 98100035 to none.
std::optional<qint64> otherAllianceOf(qint64 corporationID)
{
    const qint64 n = corporationID - OtherCorporationBase;
    if (n >= OtherAlliances * 3)
        return std::nullopt;
    return OtherAllianceBase + n % OtherAlliances;
}

// A structure with the given chance, else a station, both from the fixed tables.
const Place &placeOf(Dice &dice, double structureShare = 0.25)
{
    return dice.chance(structureShare) ? dice.pick(Structures) : dice.pick(Stations);
}

// Reads the region from the systemID field where Systems keeps it; an unlisted system falls back
// to 10000002.
qint64 regionOf(qint64 systemID)
{
    for (const Place &system : Systems) {
        if (system.id == systemID)
            return system.systemID;
    }
    return 10000002;
}

// Ceiling division with at least one page: 7 records at 3 per page give 3 pages, and 0 records
// still give 1 page, which then holds an empty list.
int pageCountOf(int total, int perPage)
{
    return std::max(1, (total + perPage - 1) / std::max(1, perPage));
}

// Sets only the delay, which the server waits on its own thread before answering.
FakeResponse delayed(FakeResponse response, std::chrono::milliseconds latency)
{
    response.delay = latency;
    return response;
}

// The slice of a list a page number asks for, with "X-Pages", or the API's 404 for a
// page beyond the last. With `huge` the answer claims a million pages and a page past
// the end is an empty list.
template<typename Item>
FakeResponse pageOf(const RecordedRequest &request, int total, int perPage, Item item, bool huge = false)
{
    // With total 7 and perPage 3, page 3 holds only position 6 and page 4 gets the 404; item is
    // called only for the positions of the requested page.
    const int pages = pageCountOf(total, perPage);
    const int page = request.page();
    const QByteArray announced = huge ? QByteArray("1000000") : QByteArray::number(pages);
    // With huge, a page past the end is an empty list instead of a 404; a page of 0, which page()
    // also gives for text that does not parse, still gets the 404 below.
    if (huge && page > pages)
        return FakeResponse::json("[]").withHeader("X-Pages", announced);
    if (page < 1 || page > pages)
        return FakeResponse::json(R"({"error":"Requested page does not exist!"})", 404);
    json list = json::array();
    for (int position = (page - 1) * perPage; position < std::min(total, page * perPage); ++position)
        list.push_back(item(position));
    return FakeResponse::json(body(list)).withHeader("X-Pages", announced);
}

// The "epoch" claim of a bearer token the universe issued; -1 when there is none.
int tokenEpoch(const RecordedRequest &request)
{
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return -1;
    // Skips "Bearer " (7 bytes) and expects the three dot-separated parts of a JWT; only the
    // middle part, the payload, is decoded from base64url.
    const QList<QByteArray> parts = authorization.mid(7).split('.');
    if (parts.size() != 3)
        return -1;
    const QByteArray payload = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    // With exceptions off, bad JSON parses to a discarded value that is_object rejects, so a
    // malformed payload reads as -1 like a missing claim.
    const json claims = json::parse(payload.toStdString(), nullptr, false);
    return claims.is_object() ? claims.value("epoch", -1) : -1;
}

// The IDs of a JSON array of integers; nullopt for bad JSON, a non-array or any element that is
// not an integer. An empty array gives an empty vector, which each route judges for itself.
std::optional<std::vector<qint64>> idsOfBody(const QByteArray &raw)
{
    try {
        const json parsed = json::parse(raw.toStdString());
        if (!parsed.is_array())
            return std::nullopt;
        std::vector<qint64> ids;
        for (const json &element : parsed) {
            if (!element.is_number_integer())
                return std::nullopt;
            ids.push_back(element.get<qint64>());
        }
        return ids;
    } catch (const json::exception &) {
        return std::nullopt;
    }
}

} // namespace

// Small counts so lists split into several pages: 7 journal lines at 3 per page make 3 pages, 60
// assets at 25 per page make 3, and 5 transactions come in batches of 2.
UniverseSize UniverseSize::tiny()
{
    UniverseSize size;
    size.skills = 6;
    size.skillQueue = 3;
    size.assets = 60;
    size.journal = 7;
    size.transactions = 5;
    size.orders = 5;
    size.orderHistory = 4;
    size.contracts = 5;
    size.industryJobs = 4;
    size.colonies = 2;
    size.mining = 6;
    size.killmails = 5;
    size.killboardOnly = 3;
    size.assetsPerPage = 25;
    size.journalPerPage = 3;
    size.transactionsPerBatch = 2;
    size.ordersPerPage = 2;
    size.contractsPerPage = 2;
    size.miningPerPage = 4;
    size.killmailsPerPage = 2;
    return size;
}

QDateTime FakeUniverse::defaultReference()
{
    // A fixed noon in UTC, so derived dates do not depend on when a test runs.
    return QDateTime(QDate(2026, 5, 1), QTime(12, 0), QTimeZone::utc());
}

// m_growth is allocated before the range check, with at least one slot; a count outside 1 to 900
// then throws std::invalid_argument.
FakeUniverse::FakeUniverse(int characterCount, UniverseSize size, quint64 seed, QDateTime reference)
    : m_count(characterCount)
    , m_size(size)
    , m_seed(seed)
    , m_reference(reference.toUTC())
    , m_growth(new Growth[std::size_t(std::max(1, characterCount))])
{
    if (characterCount < 1 || characterCount > 900)
        throw std::invalid_argument("a universe holds 1 to 900 characters");
    // Drops the reference's milliseconds, so the only fractions in written dates are the ones
    // order() draws.
    m_reference.setTime(QTime(m_reference.time().hour(), m_reference.time().minute(), m_reference.time().second()));
}

FakeUniverse::~FakeUniverse() = default;

// Seeds one record's Dice: position sits in the low bits, kind from bit 32, index from bit 40 and
// salt from bit 56; the packed value is mixed, XORed with the seed and mixed again, so each
// combination gets its own stream and another seed changes every record.
quint64 FakeUniverse::roll(int index, int kind, qint64 position, int salt) const
{
    return mix(m_seed ^ mix(quint64(index) << 40 ^ quint64(kind) << 32 ^ quint64(position) ^ quint64(salt) << 56));
}

// Index 0 is 2112000001; characterIndex inverts this and gives -1 outside 0..count-1.
qint64 FakeUniverse::characterID(int index) const
{
    return CharacterBase + index;
}

int FakeUniverse::characterIndex(qint64 characterID) const
{
    const qint64 index = characterID - CharacterBase;
    return index >= 0 && index < m_count ? int(index) : -1;
}

QString FakeUniverse::characterName(int index) const
{
    // First names cycle fastest: index 12 takes FirstNames[2] and LastNames[1], "Cato Marr".
    QString name = QString::fromLatin1(FirstNames[index % count(FirstNames)]) + QLatin1Char(' ')
        + QString::fromLatin1(LastNames[(index / count(FirstNames)) % count(LastNames)]);
    // The 80 combinations repeat from index 80, so from there the index is appended: index 85 is
    // "Fenn Vell 85".
    if (index >= count(FirstNames) * count(LastNames))
        name += QStringLiteral(" %1").arg(index);
    return name;
}

qint64 FakeUniverse::corporationID(int index) const
{
    // Members are dealt to the three corporations in turn: index 4 is in CorporationBase + 1.
    return CorporationBase + index % UniverseCorporations;
}

std::optional<qint64> FakeUniverse::allianceID(int index) const
{
    // The third corporation stays out of the alliance; the other two share AllianceBase.
    if (corporationID(index) == CorporationBase + 2)
        return std::nullopt;
    return AllianceBase;
}

QString FakeUniverse::accessToken(int index) const
{
    // Carries the application's full character scope list; the epoch claim is the universe's epoch
    // at the time the token is made, so the gate set in install refuses it once the epoch has been
    // raised past it.
    json scp = json::array();
    for (const QString &scope : esi::EVESSOService::characterScopes().split(QLatin1Char(' ')))
        scp.push_back(scope.toStdString());
    return fake::makeAccessToken({{"sub", "CHARACTER:EVE:" + std::to_string(characterID(index))},
                                  {"name", characterName(index).toStdString()},
                                  {"scp", scp},
                                  {"epoch", m_tokenEpoch.load()}});
}

json FakeUniverse::served(const json &records) const
{
    // With unreadable dates switched on, start_date, end_date and last_update of each object in an
    // array are replaced by text with a space where ISO 8601 has a T and no zone, so a client's
    // date parsing fails; other fields and records that are not arrays pass unchanged. Only the
    // fixed character routes pass through here.
    if (!m_unreadableDates)
        return records;
    json spoiled = records;
    const auto spoil = [](json &record) {
        for (const char *key : {"start_date", "end_date", "last_update"})
            if (record.is_object() && record.contains(key))
                record[key] = "2026-05-01 10:00:00";
    };
    if (spoiled.is_array())
        for (json &record : spoiled)
            spoil(record);
    return spoiled;
}

esi::EVEToken FakeUniverse::token(int index, const QDateTime &expiresAt) const
{
    // The refresh token "universe-<id>-0" is generation 0 of the form the token route rotates.
    const QStringList scopes = esi::EVESSOService::characterScopes().split(QLatin1Char(' '));
    return esi::EVEToken{characterID(index), characterName(index), accessToken(index),
                         QStringLiteral("universe-%1-0").arg(characterID(index)), expiresAt, scopes};
}

void FakeUniverse::grow(int index, int journal, int transactions, int killmails)
{
    // Adds records dated after the reference. killmailTotal is read before the counters change, so
    // firstNew is the first new ordinal and only new killmails get routes, and only once install
    // has set m_server; journal and transaction routes read their counts per request and need no
    // new route.
    Growth &growth = m_growth[std::size_t(index)];
    const int firstNew = killmailTotal(index);
    growth.journal += journal;
    growth.transactions += transactions;
    growth.killmails += killmails;
    if (m_server) {
        for (int ordinal = firstNew; ordinal < firstNew + killmails; ++ordinal)
            installKillmail(*m_server, killmailID(index, ordinal), m_latency);
    }
}

int FakeUniverse::journalCount(int index) const
{
    // Base size plus growth, as for transactions and recent killmails below.
    return m_size.journal + m_growth[std::size_t(index)].journal;
}

int FakeUniverse::transactionCount(int index) const
{
    return m_size.transactions + m_growth[std::size_t(index)].transactions;
}

int FakeUniverse::recentKillmailCount(int index) const
{
    return m_size.killmails + m_growth[std::size_t(index)].killmails;
}

int FakeUniverse::killmailTotal(int index) const
{
    // Killboard-only killmails take ordinals 0..killboardOnly-1 and the recent ones follow them.
    return m_size.killboardOnly + recentKillmailCount(index);
}

// --- character records ------------------------------------------------------------

json FakeUniverse::publicInfo(int index) const
{
    // security_status is rounded to hundredths within -5.00..5.00; gender, race and bloodline
    // follow from the index alone, and the third corporation's members get no alliance_id.
    Dice dice(roll(index, KindWallet, 0));
    json info = {{"name", text(characterName(index))},
                 {"birthday", isoDate(m_reference.addDays(-dice.between(400, 6000)))},
                 {"security_status", std::round(dice.unit() * 1000 - 500) / 100.0},
                 {"corporation_id", corporationID(index)},
                 {"gender", index % 2 ? "male" : "female"},
                 {"race_id", 1 + index % 4},
                 {"bloodline_id", 1 + index % 8},
                 {"description", ""}};
    if (const auto alliance = allianceID(index))
        info["alliance_id"] = *alliance;
    return info;
}

json FakeUniverse::skills(int index) const
{
    json list = json::array();
    qint64 total = 0;
    for (int k = 0; k < m_size.skills; ++k) {
        Dice dice(roll(index, KindSkills, k));
        const int level = dice.below(6);
        // Level 0 has no points; level L has 250 * 5.66^(L-1), truncated, times 1 to 5, so level 3
        // gives 8008 times 1 to 5.
        const qint64 points = level == 0 ? 0 : qint64(250 * std::pow(5.66, level - 1)) * (1 + dice.below(5));
        total += points;
        // The active level lags one below the trained one in about one skill in twenty.
        list.push_back({{"skill_id", 3300 + k},
                        {"skillpoints_in_skill", points},
                        {"trained_skill_level", level},
                        {"active_skill_level", dice.chance(0.05) ? std::max(0, level - 1) : level}});
    }
    // A separate Dice at position -1 draws the unallocated points, leaving the per-skill draws
    // unchanged.
    Dice dice(roll(index, KindSkills, -1));
    return {{"skills", list}, {"total_sp", total}, {"unallocated_sp", dice.between(0, 500000)}};
}

json FakeUniverse::skillQueue(int index) const
{
    json list = json::array();
    // The queue chains: the first entry starts an hour before the reference and each later one
    // starts where the previous finishes.
    QDateTime start = m_reference.addSecs(-3600);
    for (int k = 0; k < m_size.skillQueue; ++k) {
        Dice dice(roll(index, KindQueue, k));
        const QDateTime finish = start.addSecs(dice.between(3600, 5 * 86400));
        const qint64 startSP = dice.between(0, 200000);
        // skill_id steps through the learned skills by 7, wrapping at m_size.skills.
        json item = {{"queue_position", k},
                     {"skill_id", 3300 + (k * 7) % std::max(1, m_size.skills)},
                     {"finished_level", 1 + k % 5},
                     {"start_date", isoDate(start)},
                     {"finish_date", isoDate(finish)},
                     {"training_start_sp", startSP},
                     {"level_start_sp", startSP},
                     {"level_end_sp", startSP + dice.between(1000, 1000000)}};
        list.push_back(item);
        start = finish;
    }
    return list;
}

json FakeUniverse::attributes(int index) const
{
    Dice dice(roll(index, KindAttributes, 0));
    // Charisma draws 17 to 24, the other attributes 17 to 27.
    return {{"charisma", 17 + dice.below(8)},   {"intelligence", 17 + dice.below(11)},
            {"memory", 17 + dice.below(11)},    {"perception", 17 + dice.below(11)},
            {"willpower", 17 + dice.below(11)}, {"bonus_remaps", dice.below(3)},
            {"last_remap_date", isoDate(m_reference.addDays(-dice.between(30, 900)))},
            {"accrued_remap_cooldown_date", isoDate(m_reference.addDays(-dice.between(0, 300)))}};
}

json FakeUniverse::implants(int index) const
{
    json list = json::array();
    // The first 1 + index % 5 implant types: index 0 has one, index 4 all five.
    for (int k = 0; k < 1 + index % count(ImplantTypes); ++k)
        list.push_back(ImplantTypes[k]);
    return list;
}

json FakeUniverse::loyaltyPoints(int index) const
{
    Dice dice(roll(index, KindAttributes, 1));
    json list = json::array();
    // Every NPC corporation gets an entry, zero points allowed.
    for (const Place &corporation : NpcCorporations)
        list.push_back({{"corporation_id", corporation.id}, {"loyalty_points", dice.between(0, 250000)}});
    return list;
}

double FakeUniverse::walletBalance(int index) const
{
    // Position 1 of the wallet kind, so the draw differs from publicInfo's at position 0; 0 to 9
    // billion in cents.
    Dice dice(roll(index, KindWallet, 1));
    return cents(dice.unit() * 9e9);
}

json FakeUniverse::location(int index) const
{
    Dice dice(roll(index, KindWallet, 2));
    const Place &place = placeOf(dice, 0.3);
    json out = {{"solar_system_id", place.systemID}};
    // Structure IDs are at least ItemBase, so a structure goes under structure_id and a station
    // under station_id, never both.
    out[place.id >= ItemBase ? "structure_id" : "station_id"] = place.id;
    return out;
}

json FakeUniverse::ship(int index) const
{
    Dice dice(roll(index, KindWallet, 3));
    // ship_item_id is the last ID of the character's item room, above the asset and blueprint IDs.
    return {{"ship_type_id", dice.pick(ShipTypes)},
            {"ship_item_id", ItemBase + qint64(index) * PerCharacter * 10 + 9999999},
            {"ship_name", text(QStringLiteral("%1's ride").arg(characterName(index)))}};
}

json FakeUniverse::clones(int index) const
{
    Dice dice(roll(index, KindClones, 0));
    json list = json::array();
    // 1 + index % 3 jump clones drawn from one Dice, so each clone's draws shift those of the next
    // and of the fields after the loop.
    for (int k = 0; k < 1 + index % 3; ++k) {
        const Place &place = placeOf(dice);
        json implants = json::array();
        for (int i = 0; i < dice.below(4); ++i)
            implants.push_back(ImplantTypes[(k + i) % count(ImplantTypes)]);
        list.push_back({{"jump_clone_id", 10000 + index * 10 + k},
                        {"location_id", place.id},
                        {"location_type", place.id >= ItemBase ? "structure" : "station"},
                        {"implants", implants}});
    }
    return {{"home_location", {{"location_id", Stations[0].id}, {"location_type", "station"}}},
            {"last_clone_jump_date", isoDate(m_reference.addDays(-dice.between(1, 90)))},
            {"jump_clones", list}};
}

json FakeUniverse::fatigue(int index) const
{
    Dice dice(roll(index, KindClones, 1));
    // The last jump lies 10 minutes to 5 days back and fatigue ends 0 to 3 days after it, so it
    // may already be over.
    const QDateTime jump = m_reference.addSecs(-dice.between(600, 86400 * 5));
    return {{"jump_fatigue_expire_date", isoDate(jump.addSecs(dice.between(0, 86400 * 3)))},
            {"last_jump_date", isoDate(jump)},
            {"last_update_date", isoDate(jump)}};
}

// Ordinal 0 is the oldest line; grown lines come after the reference time.
json FakeUniverse::journalEntry(int index, int ordinal) const
{
    static const char *const refTypes[] = {"player_donation", "bounty_prizes", "market_transaction", "market_escrow",
                                           "brokers_fee", "transaction_tax", "daily_goal_payouts", "agent_mission_reward",
                                           "industry_job_tax", "contract_price", "planetary_export_tax", "insurance"};
    Dice dice(roll(index, KindJournal, ordinal));
    // behind counts steps back from the newest base line: with journal 7, ordinal 6 lies
    // journalMinutesApart minutes before the reference and ordinal 0 seven steps back, while grown
    // ordinal 7 (behind 0) lies 1 minute after it and ordinal 8 two minutes after.
    const int behind = m_size.journal - ordinal;
    const QDateTime date = behind > 0 ? m_reference.addSecs(-qint64(behind) * m_size.journalMinutesApart * 60) : m_reference.addSecs(qint64(1 - behind) * 60);
    const char *refType = dice.pick(refTypes);
    // Fees and taxes are always outgoing; other types are income in about seven lines of ten.
    const bool income = std::string_view(refType) != "brokers_fee" && std::string_view(refType) != "transaction_tax"
        && std::string_view(refType) != "industry_job_tax" && !dice.chance(0.3);
    // IDs start at JournalBase + index * PerCharacter + 1 and rise with the ordinal, so newer
    // lines have higher IDs.
    json entry = {{"id", JournalBase + qint64(index) * PerCharacter + ordinal + 1},
                  {"date", isoDate(date)},
                  {"ref_type", refType},
                  {"description", text(QStringLiteral("%1 line %2").arg(QLatin1String(refType)).arg(ordinal))}};
    // About three lines in a hundred have neither amount nor balance.
    if (!dice.chance(0.03)) {
        entry["amount"] = cents((income ? 1 : -1) * dice.unit() * 5e7);
        entry["balance"] = cents(1e9 + dice.unit() * 8e9);
    }
    // Income runs from an outsider to the character; spending from the character to the first NPC
    // corporation.
    entry["first_party_id"] = income ? otherCharacter(dice) : characterID(index);
    entry["second_party_id"] = income ? characterID(index) : NpcCorporations[0].id;
    if (dice.chance(0.2))
        entry["reason"] = dice.chance(0.5) ? "" : "thanks for the help";
    if (std::string_view(refType) == "bounty_prizes") {
        entry["tax"] = cents(dice.unit() * 1e5);
        entry["tax_receiver_id"] = NpcCorporations[0].id;
    }
    if (dice.chance(0.3)) {
        entry["context_id"] = otherCharacter(dice);
        entry["context_id_type"] = "character_id";
    }
    return entry;
}

json FakeUniverse::journal(int index) const
{
    json list = json::array();
    // Newest first, the order in which the journal route pages.
    for (int ordinal = journalCount(index) - 1; ordinal >= 0; --ordinal)
        list.push_back(journalEntry(index, ordinal));
    return list;
}

json FakeUniverse::transaction(int index, int ordinal) const
{
    Dice dice(roll(index, KindTransactions, ordinal));
    const int behind = m_size.transactions - ordinal;
    // Dated like journal lines but 47 minutes apart.
    const QDateTime date = behind > 0 ? m_reference.addSecs(-qint64(behind) * 47 * 60) : m_reference.addSecs(qint64(1 - behind) * 60);
    const qint64 type = dice.chance(0.1) ? dice.pick(ShipTypes) : dice.chance(0.5) ? dice.pick(MineralTypes) : dice.pick(ModuleTypes);
    const bool buy = dice.chance(0.5);
    // Type IDs under 100, the mineral table's range, trade in bulk and the rest in 1 to 20;
    // journal_ref_id points at one of the base journal lines, never a grown one.
    return {{"transaction_id", TransactionBase + qint64(index) * PerCharacter + ordinal + 1},
            {"date", isoDate(date)},
            {"type_id", type},
            {"quantity", type < 100 ? dice.between(1000, 2000000) : dice.between(1, 20)},
            {"unit_price", cents(basePrice(type) * (0.9 + dice.unit() * 0.2))},
            {"is_buy", buy},
            {"client_id", otherCharacter(dice)},
            {"location_id", dice.pick(Stations).id},
            {"is_personal", true},
            {"journal_ref_id", JournalBase + qint64(index) * PerCharacter + dice.between(1, std::max(1, m_size.journal))}};
}

json FakeUniverse::transactions(int index) const
{
    json list = json::array();
    // Newest first.
    for (int ordinal = transactionCount(index) - 1; ordinal >= 0; --ordinal)
        list.push_back(transaction(index, ordinal));
    return list;
}

// Assets come in groups of 50: a ship with its fittings and cargo, a named container
// with its contents, and stacks in the hangar, so the tree is several levels deep.
json FakeUniverse::asset(int index, int position) const
{
    Dice dice(roll(index, KindAssets, position));
    const int group = position / 50;
    const int slot = position % 50;
    // Item IDs are itemBase + position + 1, so the ship of group g (slot 0) is itemBase + g*50 + 1
    // and its container (slot 9) itemBase + g*50 + 10; every parent has a lower position than the
    // items inside it, so a list cut at any length holds each parent it refers to.
    const qint64 itemBase = ItemBase + qint64(index) * PerCharacter * 10;
    // The group's place and ship type come from a Dice seeded with a negative position per group,
    // so all fifty slots agree on them.
    Dice groupDice(roll(index, KindAssets, -1 - group));
    const Place &place = placeOf(groupDice);
    const char *hangarType = place.id >= ItemBase ? "item" : "station";
    const qint64 shipID = itemBase + group * 50 + 1;
    const qint64 containerID = itemBase + group * 50 + 10;
    json item = {{"item_id", itemBase + position + 1}};
    if (slot == 0) {
        item.update({{"type_id", groupDice.pick(ShipTypes)}, {"location_id", place.id}, {"location_type", hangarType},
                     {"location_flag", "Hangar"}, {"quantity", 1}, {"is_singleton", true}});
    } else if (slot <= 8) {
        item.update({{"type_id", dice.pick(ModuleTypes)}, {"location_id", shipID}, {"location_type", "item"},
                     {"location_flag", text(QStringLiteral("%1Slot%2").arg(slot <= 3 ? "Hi" : slot <= 6 ? "Med" : "Lo").arg(slot % 3))},
                     {"quantity", 1}, {"is_singleton", true}});
    } else if (slot == 9) {
        item.update({{"type_id", dice.pick(ContainerTypes)}, {"location_id", place.id}, {"location_type", hangarType},
                     {"location_flag", "Hangar"}, {"quantity", 1}, {"is_singleton", true}});
    } else if (slot < 20) {
        item.update({{"type_id", dice.chance(0.5) ? dice.pick(ChargeTypes) : dice.pick(MineralTypes)}, {"location_id", containerID},
                     {"location_type", "item"}, {"location_flag", "Unlocked"}, {"quantity", dice.between(1, 50000)},
                     {"is_singleton", false}});
    } else if (slot < 25) {
        item.update({{"type_id", dice.pick(ChargeTypes)}, {"location_id", shipID}, {"location_type", "item"},
                     {"location_flag", "Cargo"}, {"quantity", dice.between(1, 5000)}, {"is_singleton", false}});
    } else if (slot < 28) {
        const bool copy = dice.chance(0.6);
        item.update({{"type_id", dice.pick(BlueprintTypes)}, {"location_id", place.id}, {"location_type", hangarType},
                     {"location_flag", "Hangar"}, {"quantity", copy ? 1 : dice.between(1, 3)}, {"is_singleton", copy},
                     {"is_blueprint_copy", copy}});
    } else {
        const qint64 type = dice.chance(0.5) ? dice.pick(OreTypes) : dice.chance(0.5) ? dice.pick(MineralTypes) : dice.pick(ModuleTypes);
        item.update({{"type_id", type}, {"location_id", place.id}, {"location_type", hangarType}, {"location_flag", "Hangar"},
                     {"quantity", type < 100'000 && type != 2048 ? dice.between(1, 5'000'000) : dice.between(1, 40)},
                     {"is_singleton", false}});
    }
    return item;
}

json FakeUniverse::assets(int index) const
{
    json list = json::array();
    // Builds the whole list on each call; the assets route pages through asset() instead.
    for (int position = 0; position < m_size.assets; ++position)
        list.push_back(asset(index, position));
    return list;
}

std::optional<QString> FakeUniverse::assetName(int index, qint64 itemID) const
{
    // Inverts the item ID to a position; only ships (offset % 50 == 0) and containers (== 9) have
    // names, so for character 0, "Aria Vell", the ship of group 1 is "Aria's ship 2". Other and
    // foreign IDs give nullopt.
    const qint64 offset = itemID - (ItemBase + qint64(index) * PerCharacter * 10) - 1;
    if (offset < 0 || offset >= m_size.assets)
        return std::nullopt;
    if (offset % 50 == 0)
        return QStringLiteral("%1's ship %2").arg(characterName(index).section(QLatin1Char(' '), 0, 0)).arg(offset / 50 + 1);
    if (offset % 50 == 9)
        return QStringLiteral("Spare parts %1").arg(offset / 50 + 1);
    return std::nullopt;
}

json FakeUniverse::order(int index, int position, bool history) const
{
    // Current and history orders draw from different kinds, and history IDs sit 500000 higher, so
    // the two lists stay apart while each stays under 500000 entries.
    Dice dice(roll(index, history ? KindHistory : KindOrders, position));
    const Place &place = placeOf(dice, 0.15);
    const qint64 type = dice.chance(0.5) ? dice.pick(MineralTypes) : dice.chance(0.7) ? dice.pick(ModuleTypes) : dice.pick(ShipTypes);
    const bool buy = dice.chance(0.35);
    const qint64 total = type < 100 ? dice.between(10000, 5000000) : dice.between(1, 50);
    QDateTime issued = m_reference.addSecs(-dice.between(60, 86400 * (history ? 300 : 80)));
    // The order routes write fractional seconds on some orders.
    std::string issuedText = isoDate(issued);
    // About three orders in ten get milliseconds in their issue time.
    if (dice.chance(0.3))
        issuedText = text(issued.addMSecs(dice.between(1, 999)).toString(Qt::ISODateWithMs));
    // Buy orders are priced 5 percent under the base price and sell orders 5 percent over; history
    // orders have nothing left and carry a state.
    json out = {{"order_id", OrderBase + qint64(index) * PerCharacter + (history ? 500000 : 0) + position + 1},
                {"type_id", type},
                {"location_id", place.id},
                {"region_id", regionOf(place.systemID)},
                {"volume_total", total},
                {"volume_remain", history ? 0 : dice.between(1, total)},
                {"price", cents(basePrice(type) * (buy ? 0.95 : 1.05))},
                {"is_corporation", dice.chance(0.05)},
                {"issued", issuedText},
                {"duration", dice.chance(0.5) ? 90 : 30},
                {"range", buy ? (dice.chance(0.5) ? "region" : "5") : "station"}};
    if (buy) {
        out["is_buy_order"] = true;
        out["min_volume"] = 1;
        // Half of the rounded price times the total volume.
        out["escrow"] = cents(out["price"].get<double>() * double(total) * 0.5);
    }
    if (history)
        out["state"] = dice.chance(0.7) ? "expired" : "cancelled";
    return out;
}

json FakeUniverse::orders(int index) const
{
    json list = json::array();
    for (int position = 0; position < m_size.orders; ++position)
        list.push_back(order(index, position, false));
    return list;
}

json FakeUniverse::orderHistory(int index) const
{
    json list = json::array();
    for (int position = 0; position < m_size.orderHistory; ++position)
        list.push_back(order(index, position, true));
    return list;
}

json FakeUniverse::contract(int index, int position) const
{
    static const char *const types[] = {"item_exchange", "auction", "courier", "item_exchange", "item_exchange"};
    static const char *const statuses[] = {"outstanding", "finished", "in_progress", "cancelled", "outstanding", "deleted",
                                           "finished_issuer", "expired"};
    Dice dice(roll(index, KindContracts, position));
    // The type cycles with the position: 0, 3 and 4 are item exchanges, 1 an auction and 2 a
    // courier; contractItems and contractBids rely on the same cycle.
    const char *type = types[position % count(types)];
    const std::string_view kind(type);
    const char *status = statuses[dice.below(count(statuses))];
    // Only a courier contract is ever in progress.
    if (kind != "courier" && std::string_view(status) == "in_progress")
        status = "outstanding";
    // Each later position was issued 9 hours earlier; every contract expires 14 days after issue.
    const QDateTime issued = m_reference.addSecs(-qint64(position + 1) * 9 * 3600);
    const bool issuedByMe = dice.chance(0.7);
    const bool assigned = dice.chance(0.3);
    const Place &start = placeOf(dice);
    const qint64 issuer = issuedByMe ? characterID(index) : otherCharacter(dice);
    // The issuer's corporation follows the issuer, and assignee_id is 0 for a public contract; IDs
    // use a stride of 10000 per character.
    json out = {{"contract_id", ContractBase + qint64(index) * 10000 + position + 1},
                {"type", type},
                {"status", status},
                {"issuer_id", issuer},
                {"issuer_corporation_id", issuedByMe ? corporationID(index) : otherCorporationOf(issuer)},
                {"assignee_id", assigned ? (issuedByMe ? otherCharacter(dice) : characterID(index)) : 0},
                {"acceptor_id", 0},
                {"start_location_id", start.id},
                {"end_location_id", kind == "courier" ? placeOf(dice).id : start.id},
                {"date_issued", isoDate(issued)},
                {"date_expired", isoDate(issued.addDays(14))},
                {"availability", assigned ? "personal" : "public"},
                {"for_corporation", dice.chance(0.05)},
                {"collateral", kind == "courier" ? cents(dice.unit() * 1e9) : 0.0},
                {"days_to_complete", kind == "courier" ? 7 : 0}};
    if (dice.chance(0.8))
        out["title"] = text(QStringLiteral("Lot %1").arg(position + 1));
    if (kind == "courier") {
        out["reward"] = cents(dice.unit() * 5e7);
        out["volume"] = cents(dice.unit() * 300000);
    } else {
        out["price"] = cents(dice.unit() * 2e9);
        out["reward"] = 0.0;
        out["volume"] = cents(dice.unit() * 50000);
    }
    const std::string_view state(status);
    // Finished and in-progress contracts get an acceptor from the other side; only finished ones
    // get a completion date.
    if (state == "finished" || state == "finished_issuer" || state == "in_progress") {
        out["acceptor_id"] = issuedByMe ? otherCharacter(dice) : characterID(index);
        if (state != "in_progress")
            out["date_completed"] = isoDate(issued.addSecs(dice.between(600, 86400 * 10)));
    }
    return out;
}

json FakeUniverse::contracts(int index) const
{
    json list = json::array();
    for (int position = 0; position < m_size.contracts; ++position)
        list.push_back(contract(index, position));
    return list;
}

json FakeUniverse::contractItems(int index, qint64 contractID) const
{
    // Inverts contract_id to a position; foreign or out-of-range IDs get an empty list.
    const qint64 position = contractID - ContractBase - qint64(index) * 10000 - 1;
    json list = json::array();
    if (position < 0 || position >= m_size.contracts)
        return list;
    Dice dice(roll(index, KindContractItems, position));
    // Same type cycle as contract(); in an exchange, items after the first are marked not included
    // in about one case in five.
    const bool exchange = position % 5 == 0 || position % 5 >= 3;
    for (int k = 0; k < 1 + dice.below(6); ++k) {
        const bool ship = dice.chance(0.2);
        const qint64 type = ship ? dice.pick(ShipTypes) : dice.chance(0.5) ? dice.pick(ModuleTypes) : dice.pick(MineralTypes);
        json item = {{"record_id", 900000000 + position * 10 + k},
                     {"type_id", type},
                     {"quantity", ship ? 1 : dice.between(1, 10000)},
                     {"is_singleton", ship},
                     {"is_included", !(exchange && k > 0 && dice.chance(0.2))}};
        // Ships, the only singletons here, get raw_quantity -1.
        if (ship)
            item["raw_quantity"] = -1;
        list.push_back(item);
    }
    return list;
}

json FakeUniverse::contractBids(int index, qint64 contractID) const
{
    const qint64 position = contractID - ContractBase - qint64(index) * 10000 - 1;
    json list = json::array();
    // Only auctions, at position % 5 == 1, have bids; each bid raises the last amount by 5 to 25
    // percent, an hour after the one before.
    if (position < 0 || position >= m_size.contracts || position % 5 != 1)
        return list;
    Dice dice(roll(index, KindBids, position));
    const QDateTime issued = m_reference.addSecs(-(position + 1) * 9 * 3600);
    double amount = cents(dice.unit() * 1e8);
    for (int k = 0; k < dice.below(4); ++k) {
        amount = cents(amount * (1.05 + dice.unit() * 0.2));
        list.push_back({{"bid_id", 800000000 + position * 10 + k},
                        {"bidder_id", otherCharacter(dice)},
                        {"amount", amount},
                        {"date_bid", isoDate(issued.addSecs((k + 1) * 3600))}});
    }
    return list;
}

json FakeUniverse::mining(int index) const
{
    json list = json::array();
    for (int k = 0; k < m_size.mining; ++k) {
        Dice dice(roll(index, KindMining, k));
        // Six entries per day, one per ore type: entry 7 is the second ore, one day before the
        // reference; the system moves with the day and the character.
        const int day = k / count(OreTypes);
        list.push_back({{"date", text(m_reference.date().addDays(-day).toString(Qt::ISODate))},
                        {"quantity", dice.between(100, 80000)},
                        {"solar_system_id", Systems[(day + index) % count(Systems)].id},
                        {"type_id", OreTypes[k % count(OreTypes)]}});
    }
    return list;
}

json FakeUniverse::industryJobs(int index) const
{
    static const int activities[] = {1, 3, 4, 5, 8, 9};
    json list = json::array();
    for (int k = 0; k < m_size.industryJobs; ++k) {
        Dice dice(roll(index, KindJobs, k));
        const Place &place = placeOf(dice, 0.4);
        const int activity = activities[k % count(activities)];
        const qint64 duration = dice.between(600, 86400 * 6);
        // Phases 0 and 1 ended up to 20 days back; active jobs end within their duration after the
        // reference, and start one duration before their end.
        const int phase = k % 4; // delivered, ready, active, active
        const QDateTime end = phase <= 1 ? m_reference.addSecs(-dice.between(60, 86400 * 20)) : m_reference.addSecs(dice.between(60, duration));
        const qint64 blueprint = dice.pick(BlueprintTypes);
        json job = {{"job_id", JobBase + qint64(index) * 10000 + k + 1},
                    {"activity_id", activity},
                    {"blueprint_id", ItemBase + qint64(index) * PerCharacter * 10 + 8000000 + k},
                    {"blueprint_location_id", place.id},
                    {"blueprint_type_id", blueprint},
                    {"cost", cents(dice.unit() * 5e6)},
                    {"duration", duration},
                    {"end_date", isoDate(end)},
                    {"facility_id", place.id},
                    {"installer_id", characterID(index)},
                    {"output_location_id", place.id},
                    {"runs", 1 + dice.below(20)},
                    {"start_date", isoDate(end.addSecs(-duration))},
                    {"station_id", place.id},
                    {"status", phase == 0 ? "delivered" : phase == 1 ? "ready" : "active"}};
        // Only activity 1 names a product, 5 and 8 get licensed runs and 8 a probability.
        if (activity == 1)
            job["product_type_id"] = ShipTypes[k % count(ShipTypes)];
        if (activity == 5 || activity == 8)
            job["licensed_runs"] = 1 + dice.below(10);
        if (activity == 8)
            job["probability"] = 0.34;
        if (phase == 0) {
            job["completed_character_id"] = characterID(index);
            job["completed_date"] = isoDate(end.addSecs(dice.between(0, 7200)));
            // A delivered job reports all its runs as successful.
            job["successful_runs"] = job["runs"];
        }
        list.push_back(job);
    }
    return list;
}

json FakeUniverse::planets(int index) const
{
    json list = json::array();
    for (int k = 0; k < m_size.colonies; ++k) {
        Dice dice(roll(index, KindPlanets, k));
        // planet_id uses a stride of 16 per character; type and system rotate with index + k.
        list.push_back({{"last_update", isoDate(m_reference.addSecs(-dice.between(600, 86400 * 3)))},
                        {"num_pins", 8},
                        {"owner_id", characterID(index)},
                        {"planet_id", PlanetBase + qint64(index) * 16 + k},
                        {"planet_type", PlanetKinds[(index + k) % count(PlanetKinds)]},
                        {"solar_system_id", Systems[(index + k) % count(Systems)].id},
                        {"upgrade_level", 1 + dice.below(5)}});
    }
    return list;
}

// A colony of eight pins: a command center, two extractors with heads, three
// factories, a storage facility and a launchpad, linked to the command center, with
// routes from the extractors through the factories to the launchpad.
json FakeUniverse::planetLayout(int index, qint64 planetID) const
{
    // Inverts planet_id to the colony number; a foreign or unknown planet gives JSON null, which
    // the route sends as its body.
    const qint64 k = planetID - PlanetBase - qint64(index) * 16;
    if (k < 0 || k >= m_size.colonies)
        return nullptr;
    Dice dice(roll(index, KindPins, k));
    // Pin IDs are pinBase + 0..7 in the order pushed below: 0 command center, 1 and 2 extractors,
    // 3 to 5 factories, 6 storage, 7 launchpad.
    const qint64 pinBase = 1020000000000 + planetID * 100;
    const double latitude = dice.unit() * 3;
    const double longitude = dice.unit() * 6;
    const auto pin = [&](int n, qint64 type) {
        return json{{"pin_id", pinBase + n}, {"type_id", type}, {"latitude", latitude + n * 0.01}, {"longitude", longitude + n * 0.01}};
    };
    json pins = json::array();
    json center = pin(0, CommandCenterType);
    center["install_time"] = isoDate(m_reference.addDays(-40));
    pins.push_back(center);
    for (int n = 1; n <= 2; ++n) {
        json extractor = pin(n, ExtractorType);
        const qint64 product = PlanetTypes[(k + n) % count(PlanetTypes)];
        json heads = json::array();
        for (int h = 0; h < 3 + dice.below(5); ++h)
            heads.push_back({{"head_id", h}, {"latitude", latitude + h * 0.002}, {"longitude", longitude - h * 0.002}});
        extractor["extractor_details"] = {{"cycle_time", 1800 * (1 + dice.below(4))}, {"head_radius", 0.01},
                                          {"heads", heads}, {"product_type_id", product}, {"qty_per_cycle", dice.between(1000, 9000)}};
        extractor["install_time"] = isoDate(m_reference.addDays(-3));
        // Some extractors have run out already.
        extractor["expiry_time"] = isoDate(m_reference.addSecs(dice.between(-86400, 86400 * 3)));
        extractor["last_cycle_start"] = isoDate(m_reference.addSecs(-dice.between(60, 1800)));
        pins.push_back(extractor);
    }
    for (int n = 3; n <= 5; ++n) {
        json factory = pin(n, FactoryType);
        factory["schematic_id"] = 121 + (n + k) % 6;
        factory["last_cycle_start"] = isoDate(m_reference.addSecs(-dice.between(60, 1800)));
        pins.push_back(factory);
    }
    json storage = pin(6, StorageType);
    storage["contents"] = json::array({{{"amount", dice.between(100, 30000)}, {"type_id", PlanetTypes[k % count(PlanetTypes)]}}});
    pins.push_back(storage);
    json launchpad = pin(7, LaunchpadType);
    launchpad["contents"] = json::array({{{"amount", dice.between(100, 9000)}, {"type_id", PlanetTypes[(k + 3) % count(PlanetTypes)]}},
                                         {{"amount", dice.between(100, 9000)}, {"type_id", PlanetTypes[(k + 4) % count(PlanetTypes)]}}});
    pins.push_back(launchpad);

    json links = json::array();
    // Every other pin links to the command center.
    for (int n = 1; n <= 7; ++n)
        links.push_back({{"source_pin_id", pinBase}, {"destination_pin_id", pinBase + n}, {"link_level", dice.below(3)}});
    json routes = json::array();
    int route = 1;
    // Extractor 1 feeds factory 3 and extractor 2 factory 4, both by way of the command center;
    // factories 3 to 5 each route to the launchpad, and route IDs count from 1 across both loops.
    for (int n = 1; n <= 2; ++n) {
        routes.push_back({{"route_id", route++}, {"content_type_id", PlanetTypes[(k + n) % count(PlanetTypes)]},
                          {"source_pin_id", pinBase + n}, {"destination_pin_id", pinBase + 2 + n}, {"quantity", 3000.0},
                          {"waypoints", json::array({pinBase})}});
    }
    for (int n = 3; n <= 5; ++n) {
        routes.push_back({{"route_id", route++}, {"content_type_id", PlanetTypes[(k + n) % count(PlanetTypes)]},
                          {"source_pin_id", pinBase + n}, {"destination_pin_id", pinBase + 7}, {"quantity", 20.0}});
    }
    return {{"pins", pins}, {"links", links}, {"routes", routes}};
}

// --- killmails -----------------------------------------------------------------------

qint64 FakeUniverse::killmailID(int index, int ordinal) const
{
    // Stride 100000 per character: index 1, ordinal 0 is 100100001; killmail() reverses this
    // split.
    return KillmailBase + qint64(index) * 100000 + ordinal + 1;
}

QString FakeUniverse::killmailHash(qint64 killmailID) const
{
    // SHA-1 hex of "<id>:<seed>", so the killmail routes and the killboard agree on it within one
    // universe and it changes with the seed.
    const QByteArray seed = QByteArray::number(killmailID) + ':' + QByteArray::number(m_seed);
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex());
}

bool FakeUniverse::isLoss(int index, int ordinal) const
{
    // About one killmail in three is a loss; salt 1 keeps this draw apart from the killmail's own
    // Dice.
    return roll(index, KindKills, ordinal, 1) % 3 == 0;
}

json FakeUniverse::recentKillmails(int index) const
{
    json list = json::array();
    // Newest first, ordinals from killboardOnly up only: the oldest killboardOnly killmails are
    // reachable through the killboard alone.
    for (int ordinal = killmailTotal(index) - 1; ordinal >= m_size.killboardOnly; --ordinal) {
        const qint64 id = killmailID(index, ordinal);
        list.push_back({{"killmail_id", id}, {"killmail_hash", text(killmailHash(id))}});
    }
    return list;
}

json FakeUniverse::killmail(qint64 killmailID) const
{
    const qint64 offset = killmailID - KillmailBase - 1;
    if (offset < 0)
        return nullptr;
    const int index = int(offset / 100000);
    const int ordinal = int(offset % 100000);
    // A foreign ID, an index past the universe or an ordinal past the current total gives JSON
    // null.
    if (index >= m_count || ordinal >= killmailTotal(index))
        return nullptr;
    Dice dice(roll(index, KindKills, ordinal));
    const int total = m_size.killboardOnly + m_size.killmails;
    // Base killmails lie in 5-hour steps before the reference, oldest furthest back; grown ones
    // lie a minute apart after it.
    const QDateTime time = ordinal < total ? m_reference.addSecs(-qint64(total - ordinal) * 5 * 3600)
                                           : m_reference.addSecs(qint64(ordinal - total + 1) * 60);
    const bool loss = isLoss(index, ordinal);

    // Recurses through the self argument, as a lambda cannot name itself; containers appear only
    // at depths 0 and 1, so nesting stops at depth 2, and items inside a container carry flag 0.
    const auto items = [&dice](int depth, const auto &self) -> json {
        json list = json::array();
        for (int n = 0; n < (depth == 0 ? 3 + dice.below(8) : 1 + dice.below(3)); ++n) {
            const bool container = depth < 2 && dice.chance(0.1);
            json item = {{"flag", depth > 0 ? 0 : container ? 5 : dice.pick({11, 12, 19, 20, 27, 28, 87, 5})},
                         {"item_type_id", container ? ContainerTypes[0] : dice.chance(0.3) ? dice.pick(ChargeTypes) : dice.pick(ModuleTypes)},
                         {"singleton", container ? 2 : 0}};
            item[dice.chance(0.5) ? "quantity_destroyed" : "quantity_dropped"] = dice.between(1, 500);
            if (container)
                item["items"] = self(depth + 1, self);
            list.push_back(item);
        }
        return list;
    };

    const qint64 opponent = otherCharacter(dice);
    json victim = {{"damage_taken", dice.between(500, 90000)}, {"ship_type_id", dice.pick(ShipTypes)},
                   {"position", {{"x", 1.0}, {"y", 2.0}, {"z", 3.0}}}, {"items", items(0, items)}};
    // On a loss the character is the victim; otherwise the opponent is, and the character lands
    // the final blow below.
    if (loss) {
        victim["character_id"] = characterID(index);
        victim["corporation_id"] = corporationID(index);
        if (const auto alliance = allianceID(index))
            victim["alliance_id"] = *alliance;
    } else {
        victim["character_id"] = opponent;
        victim["corporation_id"] = otherCorporationOf(opponent);
        if (const auto alliance = otherAllianceOf(otherCorporationOf(opponent)))
            victim["alliance_id"] = *alliance;
    }
    json attackers = json::array();
    const int attackerCount = 1 + dice.below(6);
    const int finalBlow = dice.below(attackerCount);
    for (int n = 0; n < attackerCount; ++n) {
        json attacker = {{"damage_done", dice.between(0, 20000)},
                         {"final_blow", n == finalBlow},
                         {"security_status", std::round(dice.unit() * 1000 - 500) / 100.0},
                         {"ship_type_id", dice.pick(ShipTypes)},
                         {"weapon_type_id", dice.pick(ModuleTypes)}};
        // me holds only for the final-blow attacker of a kill; other attackers are outsiders or,
        // about one in ten, an NPC faction with no character fields.
        const bool me = !loss && n == finalBlow;
        const qint64 who = me ? characterID(index) : otherCharacter(dice);
        if (!me && dice.chance(0.1)) {
            attacker["faction_id"] = 500001; // an NPC rat
        } else {
            attacker["character_id"] = who;
            attacker["corporation_id"] = me ? corporationID(index) : otherCorporationOf(who);
            const auto alliance = me ? allianceID(index) : otherAllianceOf(otherCorporationOf(who));
            if (alliance)
                attacker["alliance_id"] = *alliance;
        }
        attackers.push_back(attacker);
    }
    return {{"killmail_id", killmailID},
            {"killmail_time", isoDate(time)},
            {"solar_system_id", Systems[dice.below(count(Systems))].id},
            {"victim", victim},
            {"attackers", attackers}};
}

json FakeUniverse::killboardEntries(int index, bool losses) const
{
    json list = json::array();
    // Newest first, filtered by isLoss; the hash matches the killmail route, and totalValue is
    // left out about one time in ten.
    for (int ordinal = killmailTotal(index) - 1; ordinal >= 0; --ordinal) {
        if (isLoss(index, ordinal) != losses)
            continue;
        const qint64 id = killmailID(index, ordinal);
        Dice dice(roll(index, KindKills, ordinal, 2));
        json zkb = {{"locationID", 50000000 + ordinal}, {"hash", text(killmailHash(id))}, {"fittedValue", 1.0},
                    {"points", 1}, {"npc", false}, {"solo", false}, {"awox", false}};
        // The killboard leaves the value out now and then.
        if (!dice.chance(0.1))
            zkb["totalValue"] = cents(dice.unit() * 3e9);
        list.push_back({{"killmail_id", id}, {"zkb", zkb}});
    }
    return list;
}

json FakeUniverse::killboardLosses(int index) const
{
    return killboardEntries(index, true);
}

json FakeUniverse::killboardFinalBlows(int index) const
{
    return killboardEntries(index, false);
}

// --- universe-wide data -------------------------------------------------------------

json FakeUniverse::marketPrices() const
{
    json list = json::array();
    // Index 0 serves as the universe-wide slot of roll(); average_price lies within 5 percent of
    // the base price, and adjusted_price, the base itself, is missing for about one type in ten.
    for (qint64 type : everyPricedType()) {
        const double base = basePrice(type);
        Dice dice(roll(0, KindPrices, type));
        json price = {{"type_id", type}, {"average_price", cents(base * (0.95 + dice.unit() * 0.1))}};
        if (!dice.chance(0.1))
            price["adjusted_price"] = base;
        list.push_back(price);
    }
    return list;
}

json FakeUniverse::regionOrders(qint64 regionID, qint64 typeID, bool buy) const
{
    json list = json::array();
    // Only region 10000002 has orders; each side holds three at fixed stations, buys 1 to 5
    // percent under the base price and sells 1 to 5 percent over it.
    if (regionID != 10000002)
        return list;
    const double base = basePrice(typeID);
    const struct {
        qint64 location;
        double factor;
    } sides[2][3] = {{{60003760, 0.95}, {60003760, 0.97}, {60008494, 0.99}},
                     {{60003760, 1.03}, {60003760, 1.05}, {60011866, 1.01}}};
    int n = 0;
    for (const auto &side : sides[buy ? 0 : 1]) {
        // The n++ in order_id runs before volume_remain and issued read n, so the first order has
        // ID suffix 0, 100 units left and an issue date one day back.
        list.push_back({{"order_id", 7000000000 + typeID * 10 + n++},
                        {"type_id", typeID},
                        {"location_id", side.location},
                        {"system_id", side.location == 60003760 ? 30000142 : 30002187},
                        {"price", cents(base * side.factor)},
                        {"is_buy_order", buy},
                        {"volume_remain", 100 * n},
                        {"volume_total", 1000},
                        {"min_volume", 1},
                        {"duration", 90},
                        {"range", buy ? "region" : "station"},
                        {"issued", isoDate(m_reference.addDays(-n))}});
    }
    return list;
}

std::pair<QString, QString> FakeUniverse::entityName(qint64 id) const
{
    const auto named = [](const char *name, const char *category) {
        return std::pair{QString::fromUtf8(name), QString::fromLatin1(category)};
    };
    // Tries the ID ranges and tables in turn; any ID not recognised is named as an inventory type
    // "Type <id>", so every ID gets a name.
    if (const int index = characterIndex(id); index >= 0)
        return {characterName(index), QStringLiteral("character")};
    if (id >= OtherCharacterBase && id < OtherCharacterBase + OtherCharacters)
        return {QStringLiteral("Capsuleer %1").arg(id - OtherCharacterBase + 1), QStringLiteral("character")};
    if (id >= CorporationBase && id < CorporationBase + UniverseCorporations)
        return named(CorporationNames[id - CorporationBase], "corporation");
    if (id >= OtherCorporationBase && id < OtherCorporationBase + OtherCorporations)
        return {QStringLiteral("Holding %1").arg(id - OtherCorporationBase + 1), QStringLiteral("corporation")};
    if (id == AllianceBase)
        return named("Distant Stars", "alliance");
    if (id >= OtherAllianceBase && id < OtherAllianceBase + OtherAlliances)
        return {QStringLiteral("Coalition %1").arg(id - OtherAllianceBase + 1), QStringLiteral("alliance")};
    for (const Place &corporation : NpcCorporations) {
        if (corporation.id == id)
            return named(corporation.name, "corporation");
    }
    for (const Place &system : Systems) {
        if (system.id == id)
            return named(system.name, "solar_system");
    }
    for (const Place &region : Regions) {
        if (region.id == id)
            return named(region.name, "region");
    }
    for (const Place &station : Stations) {
        if (station.id == id)
            return named(station.name, "station");
    }
    if (id == 500001)
        return named("Caldari State", "faction");
    return {QStringLiteral("Type %1").arg(id), QStringLiteral("inventory_type")};
}

std::vector<qint64> FakeUniverse::stationIDs() const
{
    std::vector<qint64> ids;
    for (const Place &station : Stations)
        ids.push_back(station.id);
    return ids;
}

std::vector<qint64> FakeUniverse::structureIDs() const
{
    std::vector<qint64> ids;
    for (const Place &structure : Structures)
        ids.push_back(structure.id);
    return ids;
}

// --- routes ----------------------------------------------------------------------------

void FakeUniverse::install(FakeServer &server, std::chrono::milliseconds latency)
{
    // Handlers capture this, so the universe must stay alive while the server can still call them;
    // the server and latency are kept for grow().
    m_server = &server;
    m_latency = latency;
    // Tokens without an epoch claim pass; those from an older epoch get a 403 with the
    // expired-token body before any route runs.
    server.setGate([this](const RecordedRequest &request) -> std::optional<FakeResponse> {
        const int epoch = tokenEpoch(request);
        if (epoch < 0 || epoch >= m_tokenEpoch)
            return std::nullopt;
        return FakeResponse::json(R"({"error":"token is expired","sso_status":401})", 403);
    });
    for (int index = 0; index < m_count; ++index)
        installCharacter(server, index, latency);
    // Corporation routes only where the first member is a director; the count check skips
    // corporations without members in a small universe.
    for (int corporation = 0; corporation < UniverseCorporations; ++corporation)
        if (corporation < m_count && isDirector(corporation))
            installCorporation(server, corporation, latency);
    // Shared routes last: the server tries the newest routes first, and these take
    // the most requests.
    installShared(server, latency);
}

void FakeUniverse::installKillmail(FakeServer &server, qint64 killmailID, std::chrono::milliseconds latency)
{
    // The path carries the hash, so only a request with the right hash finds the killmail.
    server.route("GET", QStringLiteral("/latest/killmails/%1/%2/").arg(killmailID).arg(killmailHash(killmailID)), RouteHandler([this, killmailID, latency](const RecordedRequest &) {
                   return delayed(FakeResponse::json(body(killmail(killmailID))), latency);
               }));
}

void FakeUniverse::installCharacter(FakeServer &server, int index, std::chrono::milliseconds latency)
{
    const QString root = QStringLiteral("/latest/characters/%1").arg(characterID(index));
    // fixed builds the whole record per request and passes it through served(); paged builds the
    // whole list per request and slices the requested page.
    const auto fixed = [&](const QString &rest, json (FakeUniverse::*record)(int) const) {
        server.route("GET", root + rest, RouteHandler([this, index, record, latency](const RecordedRequest &) {
                       return delayed(FakeResponse::json(body(served((this->*record)(index)))), latency);
                   }));
    };
    const auto paged = [&](const QString &rest, json (FakeUniverse::*record)(int) const, int perPage) {
        server.route("GET", root + rest, RouteHandler([this, index, record, perPage, latency](const RecordedRequest &request) {
                       const json all = (this->*record)(index);
                       return delayed(pageOf(request, int(all.size()), perPage, [&all](int position) { return all[std::size_t(position)]; },
                                             m_hugePageCounts),
                                      latency);
                   }));
    };

    fixed(QStringLiteral("/"), &FakeUniverse::publicInfo);
    fixed(QStringLiteral("/skills/"), &FakeUniverse::skills);
    fixed(QStringLiteral("/skillqueue/"), &FakeUniverse::skillQueue);
    fixed(QStringLiteral("/attributes/"), &FakeUniverse::attributes);
    fixed(QStringLiteral("/implants/"), &FakeUniverse::implants);
    fixed(QStringLiteral("/loyalty/points/"), &FakeUniverse::loyaltyPoints);
    fixed(QStringLiteral("/location/"), &FakeUniverse::location);
    fixed(QStringLiteral("/ship/"), &FakeUniverse::ship);
    fixed(QStringLiteral("/clones/"), &FakeUniverse::clones);
    fixed(QStringLiteral("/fatigue/"), &FakeUniverse::fatigue);
    fixed(QStringLiteral("/industry/jobs/"), &FakeUniverse::industryJobs);
    fixed(QStringLiteral("/planets/"), &FakeUniverse::planets);
    // The balance goes out as a bare JSON number.
    server.route("GET", root + QStringLiteral("/wallet/"), RouteHandler([this, index, latency](const RecordedRequest &) {
                   return delayed(FakeResponse::json(body(json(walletBalance(index)))), latency);
               }));
    // Director rights are decided at install and captured, not read per request.
    server.route("GET", root + QStringLiteral("/roles/"), RouteHandler([latency, director = isDirector(index)](const RecordedRequest &) {
                   return delayed(FakeResponse::json(director ? R"({"roles":["Director"],"roles_at_hq":[],"roles_at_base":[],"roles_at_other":[]})"
                                                              : R"({"roles":[],"roles_at_hq":[],"roles_at_base":[],"roles_at_other":[]})"),
                                  latency);
               }));

    paged(QStringLiteral("/orders/"), &FakeUniverse::orders, m_size.ordersPerPage);
    paged(QStringLiteral("/orders/history/"), &FakeUniverse::orderHistory, m_size.ordersPerPage);
    paged(QStringLiteral("/contracts/"), &FakeUniverse::contracts, m_size.contractsPerPage);
    paged(QStringLiteral("/mining/"), &FakeUniverse::mining, m_size.miningPerPage);
    paged(QStringLiteral("/killmails/recent/"), &FakeUniverse::recentKillmails, m_size.killmailsPerPage);
    // Assets one page at a time: a default character's whole list is never built per request.
    server.route("GET", root + QStringLiteral("/assets/"), RouteHandler([this, index, latency](const RecordedRequest &request) {
                   return delayed(pageOf(request, m_size.assets, m_size.assetsPerPage, [this, index](int position) { return asset(index, position); },
                                         m_hugePageCounts),
                                  latency);
               }));
    // Takes 1 to 1000 IDs, else 400; IDs without a name, foreign ones included, come back as
    // "None".
    server.route("POST", root + QStringLiteral("/assets/names/"), RouteHandler([this, index, latency](const RecordedRequest &request) {
                    const auto ids = idsOfBody(request.body);
                    if (!ids || ids->empty() || ids->size() > 1000)
                        return delayed(FakeResponse::json(R"({"error":"Invalid body"})", 400), latency);
                    json list = json::array();
                    for (qint64 id : *ids) {
                        const auto name = assetName(index, id);
                        list.push_back({{"item_id", id}, {"name", name ? text(*name) : "None"}});
                    }
                    return delayed(FakeResponse::json(body(list)), latency);
                }));

    // The unversioned wallet routes, newest first.
    server.route("GET", QStringLiteral("/characters/%1/wallet/journal").arg(characterID(index)), RouteHandler([this, index, latency](const RecordedRequest &request) {
                   // Position 0 is the newest line, so page 1 starts with it; the total is read
                   // per request, so growth shows at once.
                   const int total = journalCount(index);
                   return delayed(pageOf(request, total, m_size.journalPerPage,
                                         [this, index, total](int position) { return journalEntry(index, total - 1 - position); },
                                         m_hugePageCounts),
                                  latency);
               }));
    server.route("GET", QStringLiteral("/characters/%1/wallet/transactions/").arg(characterID(index)), RouteHandler([this, index, latency](const RecordedRequest &request) {
                   const int total = transactionCount(index);
                   int newest = total - 1;
                   if (const auto from = request.queryValue(QStringLiteral("from_id"))) {
                       bool ok = false;
                       const qint64 fromID = from->toLongLong(&ok);
                       if (!ok)
                           return delayed(FakeResponse::json(R"({"error":"Invalid from_id"})", 400), latency);
                       // Everything at or below the from-ID.
                       const qint64 ordinal = fromID - TransactionBase - qint64(index) * PerCharacter - 1;
                       // Clamped to -1..total-1: an ID below the character's range gives an empty
                       // batch, one above it starts at the newest.
                       newest = int(std::clamp<qint64>(ordinal, -1, total - 1));
                   }
                   json list = json::array();
                   // At most transactionsPerBatch entries going back from newest: with 5
                   // transactions, batch 2 and no from_id, ordinals 4 and 3.
                   for (int ordinal = newest; ordinal >= 0 && ordinal > newest - m_size.transactionsPerBatch; --ordinal)
                       list.push_back(transaction(index, ordinal));
                   return delayed(FakeResponse::json(body(list)), latency);
               }));

    // Items and bids routes exist only for this character's contracts, fixed at install.
    for (const json &contract : contracts(index)) {
        const qint64 id = contract["contract_id"].get<qint64>();
        server.route("GET", root + QStringLiteral("/contracts/%1/items/").arg(id), RouteHandler([this, index, id, latency](const RecordedRequest &) {
                       return delayed(FakeResponse::json(body(contractItems(index, id))), latency);
                   }));
        server.route("GET", root + QStringLiteral("/contracts/%1/bids/").arg(id), RouteHandler([this, index, id, latency](const RecordedRequest &) {
                       return delayed(FakeResponse::json(body(contractBids(index, id))), latency);
                   }));
    }
    for (const json &planet : planets(index)) {
        const qint64 id = planet["planet_id"].get<qint64>();
        server.route("GET", root + QStringLiteral("/planets/%1/").arg(id), RouteHandler([this, index, id, latency](const RecordedRequest &) {
                       return delayed(FakeResponse::json(body(planetLayout(index, id))), latency);
                   }));
    }
    for (int ordinal = 0; ordinal < killmailTotal(index); ++ordinal)
        installKillmail(server, killmailID(index, ordinal), latency);

    // The killboard: pages of 1000 until a shorter one. Enough pages are routed for
    // growth of a few hundred killmails.
    const qint64 id = characterID(index);
    // Fixed at install: with 8 killmails this routes 2 pages each for losses and final blows, the
    // second empty; a later page gets the server's 404.
    const int killboardPages = killmailTotal(index) / KillboardPage + 2;
    for (int page = 1; page <= killboardPages; ++page) {
        for (const bool losses : {true, false}) {
            const QString path = losses ? QStringLiteral("/api/losses/characterID/%1/page/%2/").arg(id).arg(page)
                                        : QStringLiteral("/api/characterID/%1/finalblow-only/page/%2/").arg(id).arg(page);
            server.route("GET", path, RouteHandler([this, index, losses, page, latency](const RecordedRequest &) {
                           const json all = killboardEntries(index, losses);
                           json slice = json::array();
                           for (std::size_t n = std::size_t(page - 1) * KillboardPage; n < std::min(all.size(), std::size_t(page) * KillboardPage); ++n)
                               slice.push_back(all[n]);
                           return delayed(FakeResponse::json(body(slice)), latency);
                       }));
        }
    }
}

// With directorCorporations 2, characters 0 and 1 are directors, while character 3, also in the
// first corporation, is not.
bool FakeUniverse::isDirector(int index) const
{
    // Members are dealt to the corporations in turn, so the first member of
    // corporation n is character n.
    return index >= 0 && index < std::min(m_size.directorCorporations, UniverseCorporations);
}

json FakeUniverse::corporationAssets(int corporation) const
{
    json list = json::array();
    // Uses asset() with an owner index far above any character's, so corporation item IDs fall in
    // their own room.
    for (int position = 0; position < m_size.corporationAssets; ++position)
        list.push_back(asset(CorporationItemOwner + corporation, position));
    return list;
}

void FakeUniverse::installCorporation(FakeServer &server, int corporation, std::chrono::milliseconds latency)
{
    const QString root = QStringLiteral("/latest/corporations/%1").arg(CorporationBase + corporation);
    const int owner = CorporationItemOwner + corporation;
    json wallets = json::array();
    json walletNames = json::array();
    json hangarNames = json::array();
    // Seven divisions, each with a balance of its division number in billions plus the corporation
    // number, and fixed wallet and hangar names.
    for (int division = 1; division <= 7; ++division) {
        wallets.push_back({{"division", division}, {"balance", 1.0e9 * division + corporation}});
        walletNames.push_back({{"division", division}, {"name", text(QStringLiteral("Wallet %1").arg(division))}});
        hangarNames.push_back({{"division", division}, {"name", text(QStringLiteral("Hangar %1").arg(division))}});
    }
    server.get(root + QStringLiteral("/wallets/"), delayed(FakeResponse::json(body(wallets)), latency));
    server.get(root + QStringLiteral("/divisions/"), delayed(FakeResponse::json(body({{"wallet", walletNames}, {"hangar", hangarNames}})), latency));
    // These routes answer page 1 with an empty list and X-Pages 1; the item function is never
    // called.
    const auto empty = [&](const QString &rest) {
        server.route("GET", root + rest, RouteHandler([latency](const RecordedRequest &request) {
                       return delayed(pageOf(request, 0, 1000, [](int) { return json(); }), latency);
                   }));
    };
    for (int division = 1; division <= 7; ++division) {
        empty(QStringLiteral("/wallets/%1/journal/").arg(division));
        // Corporation transactions are not paged: a plain empty list.
        server.get(root + QStringLiteral("/wallets/%1/transactions/").arg(division), delayed(FakeResponse::json("[]"), latency));
    }
    empty(QStringLiteral("/orders/"));
    empty(QStringLiteral("/industry/jobs/"));
    empty(QStringLiteral("/contracts/"));
    server.route("GET", root + QStringLiteral("/assets/"), RouteHandler([this, owner, latency](const RecordedRequest &request) {
                   // Corporation pages never use the huge page count.
                   return delayed(pageOf(request, m_size.corporationAssets, m_size.assetsPerPage, [this, owner](int position) { return asset(owner, position); }),
                                  latency);
               }));
    server.route("POST", root + QStringLiteral("/assets/names/"), RouteHandler([owner, latency, total = m_size.corporationAssets](const RecordedRequest &request) {
                    const auto ids = idsOfBody(request.body);
                    if (!ids || ids->empty() || ids->size() > 1000)
                        return delayed(FakeResponse::json(R"({"error":"Invalid body"})", 400), latency);
                    json list = json::array();
                    for (qint64 id : *ids) {
                        // Ships (offset % 50 == 0) and containers (== 9) of the corporation's list
                        // get names; all other IDs get "None".
                        const qint64 offset = id - (ItemBase + qint64(owner) * PerCharacter * 10) - 1;
                        std::string name = "None";
                        if (offset >= 0 && offset < total && offset % 50 == 0)
                            name = text(QStringLiteral("Fleet hull %1").arg(offset / 50 + 1));
                        else if (offset >= 0 && offset < total && offset % 50 == 9)
                            name = text(QStringLiteral("Corporate stores %1").arg(offset / 50 + 1));
                        list.push_back({{"item_id", id}, {"name", name}});
                    }
                    return delayed(FakeResponse::json(body(list)), latency);
                }));
}

void FakeUniverse::installShared(FakeServer &server, std::chrono::milliseconds latency)
{
    // Fixed answers are built once here; the handlers further down compute theirs per request.
    for (const Place &station : Stations) {
        server.get(QStringLiteral("/latest/universe/stations/%1/").arg(station.id),
                   delayed(FakeResponse::json(body({{"station_id", station.id}, {"name", station.name}, {"system_id", station.systemID},
                                                    {"type_id", 1531}, {"owner", 1000035}})),
                           latency));
    }
    for (const Place &structure : Structures) {
        server.get(QStringLiteral("/latest/universe/structures/%1/").arg(structure.id),
                   delayed(FakeResponse::json(body({{"name", structure.name}, {"solar_system_id", structure.systemID},
                                                    {"owner_id", OtherCorporationBase}, {"type_id", 35834}})),
                           latency));
    }
    const auto corporationRoute = [&](qint64 id, const QString &name, const QString &ticker, std::optional<qint64> alliance) {
        // One record layout serves the universe's, outsiders' and NPC corporations; alliance_id
        // appears only when given.
        json record = {{"name", text(name)}, {"ticker", text(ticker)}, {"member_count", 10 + id % 500}, {"tax_rate", 0.1},
                       {"ceo_id", OtherCharacterBase}, {"date_founded", "2016-05-01T12:00:00Z"}, {"home_station_id", Stations[0].id},
                       {"description", "<b>We</b> fly together"}, {"creator_id", OtherCharacterBase}, {"shares", 1000}};
        if (alliance)
            record["alliance_id"] = *alliance;
        server.get(QStringLiteral("/latest/corporations/%1/").arg(id), delayed(FakeResponse::json(body(record)), latency));
    };
    for (int n = 0; n < UniverseCorporations; ++n) {
        corporationRoute(CorporationBase + n, QString::fromLatin1(CorporationNames[n]), QString::fromLatin1(CorporationTickers[n]),
                         n == 2 ? std::nullopt : std::optional<qint64>(AllianceBase));
    }
    for (int n = 0; n < OtherCorporations; ++n) {
        const qint64 id = OtherCorporationBase + n;
        corporationRoute(id, entityName(id).first, QStringLiteral("H%1").arg(n + 1), otherAllianceOf(id));
    }
    for (const Place &corporation : NpcCorporations)
        corporationRoute(corporation.id, QString::fromUtf8(corporation.name), QStringLiteral("NPC"), std::nullopt);
    const auto allianceRoute = [&](qint64 id, const QString &ticker) {
        server.get(QStringLiteral("/latest/alliances/%1/").arg(id),
                   delayed(FakeResponse::json(body({{"name", text(entityName(id).first)}, {"ticker", text(ticker)},
                                                    {"creator_corporation_id", CorporationBase}, {"date_founded", "2017-01-01T00:00:00Z"}})),
                           latency));
    };
    allianceRoute(AllianceBase, QStringLiteral("DSTAR"));
    for (int n = 0; n < OtherAlliances; ++n)
        allianceRoute(OtherAllianceBase + n, QStringLiteral("C%1").arg(n + 1));

    server.get(QStringLiteral("/latest/markets/prices/"), delayed(FakeResponse::json(body(marketPrices())), latency));
    for (const Place &region : Regions) {
        server.route("GET", QStringLiteral("/latest/markets/%1/orders/").arg(region.id), RouteHandler([this, regionID = region.id, latency](const RecordedRequest &request) {
                       bool ok = false;
                       // A missing or non-numeric type_id gets 400; order_type "sell" gives sells,
                       // "all" or a missing one gives buys then sells, and any other value gives
                       // buys.
                       const qint64 type = request.queryValue(QStringLiteral("type_id")).value_or(QString()).toLongLong(&ok);
                       const QString side = request.queryValue(QStringLiteral("order_type")).value_or(QStringLiteral("all"));
                       if (!ok)
                           return delayed(FakeResponse::json(R"({"error":"Missing type_id"})", 400), latency);
                       json all = regionOrders(regionID, type, side != QLatin1String("sell"));
                       if (side == QLatin1String("all")) {
                           const json sells = regionOrders(regionID, type, false);
                           all.insert(all.end(), sells.begin(), sells.end());
                       }
                       return delayed(pageOf(request, int(all.size()), 1000, [&all](int position) { return all[std::size_t(position)]; }),
                                      latency);
                   }));
    }
    server.route("POST", QStringLiteral("/latest/universe/names/"), RouteHandler([this, latency](const RecordedRequest &request) {
                    const auto ids = idsOfBody(request.body);
                    // Takes 1 to 1000 IDs, else 400; entityName names every ID.
                    if (!ids || ids->empty() || ids->size() > 1000)
                        return delayed(FakeResponse::json(R"({"error":"Invalid body"})", 400), latency);
                    json list = json::array();
                    for (qint64 id : *ids) {
                        const auto [name, category] = entityName(id);
                        list.push_back({{"id", id}, {"name", text(name)}, {"category", text(category)}});
                    }
                    return delayed(FakeResponse::json(body(list)), latency);
                }));
    server.route("POST", QStringLiteral("/latest/characters/affiliation/"), RouteHandler([this, latency](const RecordedRequest &request) {
                    // Takes any number of IDs, skips those outside the universe and answers for
                    // universe characters only.
                    const auto ids = idsOfBody(request.body);
                    if (!ids)
                        return delayed(FakeResponse::json(R"({"error":"Invalid body"})", 400), latency);
                    json list = json::array();
                    for (qint64 id : *ids) {
                        const int index = characterIndex(id);
                        if (index < 0)
                            continue;
                        json record = {{"character_id", id}, {"corporation_id", corporationID(index)}};
                        if (const auto alliance = allianceID(index))
                            record["alliance_id"] = *alliance;
                        list.push_back(record);
                    }
                    return delayed(FakeResponse::json(body(list)), latency);
                }));

    // The sign-in service: the refresh grant rotates "universe-<id>-<n>" to n + 1, and
    // an authorisation code "universe-<id>" signs that character in. The authorize page
    // approves at once, each time for the next character, and sends the browser back
    // to the application's callback address.
    const auto tokenAnswer = [this](int index, qint64 generation) {
        json answer = {{"access_token", text(accessToken(index))},
                       {"expires_in", 1199},
                       {"token_type", "Bearer"},
                       {"refresh_token", text(QStringLiteral("universe-%1-%2").arg(characterID(index)).arg(generation))}};
        return FakeResponse::json(body(answer));
    };
    server.route("POST", QStringLiteral("/v2/oauth/token"), RouteHandler([this, tokenAnswer, latency](const RecordedRequest &request) {
                    QByteArray raw = request.body;
                    // QUrlQuery does not read '+' as a space, so form-encoded spaces become %20
                    // before parsing.
                    raw.replace('+', "%20");
                    const QUrlQuery form(QString::fromUtf8(raw));
                    const QString grant = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
                    const QString secret = form.queryItemValue(grant == QLatin1String("refresh_token") ? QStringLiteral("refresh_token")
                                                                                                        : QStringLiteral("code"),
                                                               QUrl::FullyDecoded);
                    // "universe-2112000001-3" on a refresh grant splits into three parts and
                    // returns refresh token "universe-2112000001-4"; "universe-2112000001" as a
                    // code gives generation 0. A wrong prefix, part count or unknown ID gets
                    // invalid_grant.
                    const QStringList parts = secret.split(QLatin1Char('-'));
                    const int index = parts.size() >= 2 && parts[0] == QLatin1String("universe") ? characterIndex(parts[1].toLongLong()) : -1;
                    const bool refresh = grant == QLatin1String("refresh_token") && parts.size() == 3;
                    const bool code = grant == QLatin1String("authorization_code") && parts.size() == 2;
                    if (index < 0 || !(refresh || code))
                        return delayed(FakeResponse::json(R"({"error":"invalid_grant","error_description":"Invalid refresh token. Token missing/expired."})", 400),
                                       latency);
                    return delayed(tokenAnswer(index, refresh ? parts[2].toLongLong() + 1 : 0), latency);
                }));
    // Shared by all copies of the handler, so each authorize request signs in the next character,
    // wrapping at m_count.
    auto nextSignIn = std::make_shared<std::atomic<int>>(0);
    server.route("GET", QStringLiteral("/v2/oauth/authorize"), RouteHandler([this, nextSignIn](const RecordedRequest &request) {
                   QUrl back(request.queryValue(QStringLiteral("redirect_uri")).value_or(QString()));
                   const int index = nextSignIn->fetch_add(1) % m_count;
                   QUrlQuery query;
                   query.addQueryItem(QStringLiteral("code"), QStringLiteral("universe-%1").arg(characterID(index)));
                   query.addQueryItem(QStringLiteral("state"), request.queryValue(QStringLiteral("state")).value_or(QString()));
                   // setQuery replaces any query the redirect address had with code and state.
                   back.setQuery(query);
                   FakeResponse response;
                   response.status = 302;
                   response.withHeader("Location", back.toEncoded());
                   return response;
               }));
}

} // namespace testsupport
