#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include "esi/EVEToken.h"

namespace testsupport {

class FakeServer;

// How much of each data kind every character of a generated universe holds, and how
// the API hands it out. The page sizes are the API's own where it has a fixed one;
// the journal and the recent killmails use smaller pages than the real service so a
// default character spans several pages of every paged kind.
struct UniverseSize
{
    int skills = 150;
    int skillQueue = 12;
    int assets = 5000;
    int journal = 2000;
    int transactions = 500;
    int orders = 200;
    int orderHistory = 300;
    int contracts = 100;
    int industryJobs = 50;
    int colonies = 6;
    int mining = 300;
    // Listed by the API's recent-killmail route.
    int killmails = 300;
    // Older killmails only the killboard knows of: the history scan turns them into
    // stubs and the promotion fetches them by ID and hash.
    int killboardOnly = 60;

    int assetsPerPage = 1000;
    int journalPerPage = 1000;
    // The transaction route's batch: every transaction at or below the from-ID.
    int transactionsPerBatch = 2500;
    int ordersPerPage = 1000;
    int contractsPerPage = 1000;
    int miningPerPage = 1000;
    int killmailsPerPage = 100;

    // Minutes between two journal lines, counted back from the reference date: 13
    // puts a default character's 2,000 lines in the last 18 days; 105 spreads 5,000
    // over a year.
    int journalMinutesApart = 13;
    // How many of the universe's corporations (at most three) have a director among
    // the characters: the first member of each answers its roles route with
    // "Director", and the corporation routes serve its data, `corporationAssets`
    // items among them. None by default, so every member's roles are empty.
    int directorCorporations = 0;
    int corporationAssets = 0;

    [[nodiscard]] static UniverseSize defaults() { return {}; }
    // A few records of every kind, with pages of two or three so every paged route
    // and the transaction walk take more than one request.
    [[nodiscard]] static UniverseSize tiny();
};

// A deterministic universe of characters for the fake services: every route the
// character loaders call, served in the API's wire shapes from records that are a
// pure function of the seed, the character and the record's position. Nothing is
// stored per record, so thousands of characters cost no memory until asked for, and
// the accessors below give tests the very records a route serves.
//
// Characters are numbered from 0. Lists are returned as the API orders them (the
// journal, transactions and recent killmails newest first). Every accessor is safe to
// call from any thread; install() hands the server handlers that call them, so the
// universe must outlive the server's use of those routes.
//
// Killboard routes live under "/api" on the same server, so one server can stand for
// the API, the sign-in service and the killboard at once.
class FakeUniverse final
{
public:
    // The clock the generated dates are relative to (the test clocks' "now").
    static QDateTime defaultReference();

    explicit FakeUniverse(int characterCount, UniverseSize size = UniverseSize::defaults(), quint64 seed = 1,
                          QDateTime reference = defaultReference());
    ~FakeUniverse();
    FakeUniverse(const FakeUniverse &) = delete;
    FakeUniverse &operator=(const FakeUniverse &) = delete;

    // Adds every route to `server`; each answer waits `latency` first. Grown records
    // (grow()) are served without installing again.
    void install(FakeServer &server, std::chrono::milliseconds latency = std::chrono::milliseconds(0));

    [[nodiscard]] int characterCount() const { return m_count; }
    [[nodiscard]] const UniverseSize &size() const { return m_size; }
    [[nodiscard]] const QDateTime &reference() const { return m_reference; }
    [[nodiscard]] qint64 characterID(int index) const;
    // -1 when the ID is none of the universe's characters.
    [[nodiscard]] int characterIndex(qint64 characterID) const;
    [[nodiscard]] QString characterName(int index) const;
    [[nodiscard]] qint64 corporationID(int index) const;
    [[nodiscard]] std::optional<qint64> allianceID(int index) const;
    // A sign-in with every character scope, its access token a JWT naming the
    // character and its refresh token accepted by the fake sign-in route.
    [[nodiscard]] esi::EVEToken token(int index, const QDateTime &expiresAt) const;

    // New records arrive for a character: `journal` journal lines, `transactions`
    // transactions and `killmails` recent killmails, all newer than every record
    // before them. Safe while the server answers.
    void grow(int index, int journal, int transactions, int killmails);

    // Faults of a refresh that must keep what it stored before. Each holds until turned
    // off and may change while the server answers.
    // Industry jobs and colonies (and the skill queue) carry dates no reader accepts.
    void setUnreadableDates(bool on) { m_unreadableDates = on; }
    // Paged routes announce a million pages and answer those past their end with
    // empty lists, as the API did once.
    void setHugePageCounts(bool on) { m_hugePageCounts = on; }
    // Every access token issued so far is refused as expired (403), as when the
    // server's clock runs ahead; tokens the sign-in route issues from now on pass.
    void expireIssuedTokens() { ++m_tokenEpoch; }

    // The records as served.
    [[nodiscard]] nlohmann::json publicInfo(int index) const;
    [[nodiscard]] nlohmann::json skills(int index) const;
    [[nodiscard]] nlohmann::json skillQueue(int index) const;
    [[nodiscard]] nlohmann::json attributes(int index) const;
    [[nodiscard]] nlohmann::json implants(int index) const;
    [[nodiscard]] nlohmann::json loyaltyPoints(int index) const;
    [[nodiscard]] double walletBalance(int index) const;
    [[nodiscard]] nlohmann::json location(int index) const;
    [[nodiscard]] nlohmann::json ship(int index) const;
    [[nodiscard]] nlohmann::json clones(int index) const;
    [[nodiscard]] nlohmann::json fatigue(int index) const;
    [[nodiscard]] nlohmann::json journal(int index) const;
    [[nodiscard]] nlohmann::json transactions(int index) const;
    [[nodiscard]] nlohmann::json assets(int index) const;
    // The custom name of an item of the character: ships and containers have one.
    [[nodiscard]] std::optional<QString> assetName(int index, qint64 itemID) const;
    [[nodiscard]] nlohmann::json orders(int index) const;
    [[nodiscard]] nlohmann::json orderHistory(int index) const;
    [[nodiscard]] nlohmann::json contracts(int index) const;
    [[nodiscard]] nlohmann::json contractItems(int index, qint64 contractID) const;
    [[nodiscard]] nlohmann::json contractBids(int index, qint64 contractID) const;
    [[nodiscard]] nlohmann::json mining(int index) const;
    [[nodiscard]] nlohmann::json industryJobs(int index) const;
    [[nodiscard]] nlohmann::json planets(int index) const;
    [[nodiscard]] nlohmann::json planetLayout(int index, qint64 planetID) const;
    // Summaries of the recent-killmail route, newest first.
    [[nodiscard]] nlohmann::json recentKillmails(int index) const;
    // The full killmail of any killmail of the universe; null for an unknown ID.
    [[nodiscard]] nlohmann::json killmail(qint64 killmailID) const;
    // The killboard's entries (killmail_id, zkb.hash, zkb.totalValue), newest first:
    // every killmail of the character, recent or older, lost or with its final blow.
    [[nodiscard]] nlohmann::json killboardLosses(int index) const;
    [[nodiscard]] nlohmann::json killboardFinalBlows(int index) const;

    // Whether the character signs in as a director of its corporation (see
    // UniverseSize::directorCorporations), and that corporation's assets as served.
    [[nodiscard]] bool isDirector(int index) const;
    [[nodiscard]] nlohmann::json corporationAssets(int corporation) const;

    // Universe-wide data.
    [[nodiscard]] nlohmann::json marketPrices() const;
    [[nodiscard]] nlohmann::json regionOrders(qint64 regionID, qint64 typeID, bool buy) const;
    // What the names route answers for an ID: name and category.
    [[nodiscard]] std::pair<QString, QString> entityName(qint64 id) const;
    [[nodiscard]] std::vector<qint64> stationIDs() const;
    [[nodiscard]] std::vector<qint64> structureIDs() const;

    // Count of every record kind a character holds now (after grow()).
    [[nodiscard]] int journalCount(int index) const;
    [[nodiscard]] int transactionCount(int index) const;
    [[nodiscard]] int recentKillmailCount(int index) const;

private:
    struct Growth
    {
        std::atomic<int> journal{0};
        std::atomic<int> transactions{0};
        std::atomic<int> killmails{0};
    };

    void installCharacter(FakeServer &server, int index, std::chrono::milliseconds latency);
    void installKillmail(FakeServer &server, qint64 killmailID, std::chrono::milliseconds latency);
    void installShared(FakeServer &server, std::chrono::milliseconds latency);
    void installCorporation(FakeServer &server, int corporation, std::chrono::milliseconds latency);

    [[nodiscard]] quint64 roll(int index, int kind, qint64 position, int salt = 0) const;
    [[nodiscard]] nlohmann::json journalEntry(int index, int ordinal) const;
    [[nodiscard]] nlohmann::json transaction(int index, int ordinal) const;
    [[nodiscard]] nlohmann::json asset(int index, int position) const;
    [[nodiscard]] nlohmann::json contract(int index, int position) const;
    [[nodiscard]] nlohmann::json order(int index, int position, bool history) const;
    [[nodiscard]] qint64 killmailID(int index, int ordinal) const;
    [[nodiscard]] QString killmailHash(qint64 killmailID) const;
    [[nodiscard]] bool isLoss(int index, int ordinal) const;
    [[nodiscard]] nlohmann::json killboardEntries(int index, bool losses) const;
    [[nodiscard]] int killmailTotal(int index) const;

    int m_count;
    UniverseSize m_size;
    quint64 m_seed;
    QDateTime m_reference;
    std::unique_ptr<Growth[]> m_growth;
    [[nodiscard]] QString accessToken(int index) const;
    [[nodiscard]] nlohmann::json served(const nlohmann::json &records) const;

    std::atomic<bool> m_unreadableDates{false};
    std::atomic<bool> m_hugePageCounts{false};
    std::atomic<int> m_tokenEpoch{0};
    FakeServer *m_server = nullptr;
    std::chrono::milliseconds m_latency{0};
};

} // namespace testsupport
