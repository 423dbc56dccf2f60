#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "records/CharacterRecords.h"
#include "records/SkillRecords.h"
#include "esi/ESIThrottle.h"
#include "esi/WireRecordsAssets.h"
#include "esi/WireRecordsCharacter.h"
#include "esi/WireRecordsCorporation.h"
#include "esi/WireRecordsIndustry.h"
#include "esi/WireRecordsKillmail.h"
#include "esi/WireRecordsUniverse.h"

class QNetworkReply;

namespace platform {
class Clock;
} // namespace platform

namespace staticdata {
struct TypeInfo;
struct SkillAttributes;
} // namespace staticdata

namespace esi {

class MemoryNetworkCache;

// One request to the API, before it is sent. The path starts with "/" and carries
// its query, e.g. "/latest/characters/1/assets/?page=2".
struct ESIRequest
{
    QString path;
    std::optional<QString> bearerToken;   // sent as "Authorization: Bearer ..."
    bool compatibilityDate = false;       // the wallet and mining routes
    std::optional<QList<qint64>> jsonIDs; // POSTed as a JSON array, e.g. [7,42]

    [[nodiscard]] static ESIRequest get(QString path) { return ESIRequest{std::move(path), std::nullopt, false, std::nullopt}; }
    [[nodiscard]] static ESIRequest post(QString path, QList<qint64> ids) { return ESIRequest{std::move(path), std::nullopt, false, std::move(ids)}; }
    ESIRequest &bearer(QString token)
    {
        bearerToken = std::move(token);
        return *this;
    }
    ESIRequest &withCompatibilityDate()
    {
        compatibilityDate = true;
        return *this;
    }
    // Asks the server even when the memory cache holds a fresh answer.
    bool live = false;
    // Asks the memory cache alone; a miss sends nothing and comes back as a response
    // that is not `fromCache`, with status 0.
    bool cacheOnly = false;
    // Sent to the server without "If-None-Match" even when a stored answer has an ETag:
    // the answer is a whole one, with every header as the server sends it now.
    bool unconditional = false;
};

// What the performer hands back for a status 200..299.
struct ESIResponse
{
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    bool fromCache = false;                // served from the memory cache, not the server
    bool revalidated = false;              // the cached body, which the server has just called current (a 304)
    QUrl url;                              // the address asked
    QByteArray received;                   // the body as it came, still encoded: the cache's copy

    [[nodiscard]] QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// The application's client of the game's HTTP API: one network session with a small
// in-memory cache and the request throttle, shared by all API traffic. Every
// operation builds its request, sends it through perform() and decodes the body
// with the strict wire records; paged routes go page by page. Failures are thrown:
// ESIError, TransportError, or common::json::JsonError for a body that does not
// decode. Nothing is retried. Main thread only; the service must outlive its calls.
class ESIService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ESIService)

public:
    static constexpr const char *CompatibilityDate = "2025-12-16";
    static constexpr qint64 MemoryCacheBytes = 32 * 1024 * 1024;
    static constexpr int TimeoutMs = 60000;
    // A server that claims more pages than this is not believed (the largest real
    // corporations stay far below it).
    static constexpr qint64 MaxPages = 10000;
    // The most pages a paged list makes room for at its first page.
    static constexpr qint64 ReservedPages = 500;
    // The most records it makes room for then, whatever the size of page 1: a real
    // 1,000-record page announcing 500 pages still gets all its room at once.
    static constexpr std::size_t ReservedRecords = 500'000;

    // "Quillmere/<version> (<contact>)", built once.
    [[nodiscard]] static QString userAgent();

    // The API host of the settings (platform::Host::Api).
    explicit ESIService(const platform::Clock &clock, QObject *parent = nullptr);
    // An explicit origin, e.g. the fake services. Throws std::invalid_argument unless it
    // is https, or http to a loopback host.
    ESIService(QUrl baseUrl, const platform::Clock &clock, QObject *parent = nullptr);
    ~ESIService() override;

    // For the owner's teardown: ends every request in flight, each failing with a
    // transport error before this returns, so what awaits it resumes while the owner
    // still lives; later requests fail at once with common::Cancelled.
    void close();

    [[nodiscard]] const QUrl &baseUrl() const { return m_baseUrl; }
    [[nodiscard]] ESIThrottle &throttle() { return m_throttle; }
    [[nodiscard]] QNetworkAccessManager &network() { return m_network; }

    // Consults the throttle, sends, maps the status and feeds the rate-limit headers
    // back to the throttle (except on 420/429). A request sent to the server for a URL
    // whose stored answer carries an ETag asks with "If-None-Match", and a 304 answers
    // with the stored body (`revalidated`). A request whose bearer token is lent
    // (lendBearer) goes out with the token its renewal hands out, and an answer that
    // calls that token expired or invalid is repeated once with a refreshed one.
    QCoro::Task<ESIResponse> perform(ESIRequest request);

    // Hands out the access token to send in place of the one a request was built
    // with: the owner's current valid token (refreshed when it is about to lapse), or,
    // given the token the server has just refused, a freshly refreshed one.
    using BearerRenewal = std::function<QCoro::Task<QString>(std::optional<QString> refused)>;
    // While the returned handle lives, requests built with `accessToken` get their
    // bearer from `renew` before they are sent: a page walk that outlives the token,
    // or a server whose clock runs ahead of ours, then does not fail every load until
    // the stored expiry passes. Several loads may lend the same token.
    [[nodiscard]] std::shared_ptr<const BearerRenewal> lendBearer(const QString &accessToken, BearerRenewal renew);

    // Requests page 1, 2, ... while the page number does not exceed the "X-Pages" of
    // the answer just received (missing or unreadable = 1, at most MaxPages); an empty
    // list after page 1 ends the walk too. `take` decodes a page and returns false to
    // stop early. Strictly one page at a time. A walk is served wholly from the memory
    // cache or wholly live: after a cached page 1 only the cache is asked for the next
    // pages, and the first it lacks starts the walk over from the server at page 1, so
    // the server sees the pages in order. `take` then sees page 1 again (drop what it took).
    // A page the server revalidates (304) counts as live: the server vouches for it now.
    // A 304 carries no "X-Pages", so a live walk never ends on a page count it has not
    // heard from the server (see askPage).
    using TakePage = std::function<bool(qint64 page, const QByteArray &body)>;
    QCoro::Task<> forEachPage(std::function<ESIRequest(qint64 page)> build, TakePage take);
    // The same, told with each page how many pages the walk counts on then: the count
    // its answer announced, or for a page confirmed by a 304 the count it goes by.
    using TakeCountedPage = std::function<bool(qint64 page, qint64 pages, const QByteArray &body)>;
    QCoro::Task<> forEachPage(std::function<ESIRequest(qint64 page)> build, TakeCountedPage take);

    // Character data. `token` is the character's current access token.
    // The name resolver's lookup (NameResolver::resolveNames): IDs to names, never fails.
    using ResolveNames = std::function<QCoro::Task<QHash<qint64, QString>>(QList<qint64> ids)>;
    // The public record with corporation and alliance names; the ID is the one asked for
    // and `isCorporation` stays absent. The resolver is not asked when there is nothing to name.
    QCoro::Task<records::EVECharacter> fetchCharacter(qint64 characterID, QString token, ResolveNames resolveNames);
    // Names and groups from `typeInfo` ("Unknown Skill" in "Other" for a type it lacks),
    // sorted by name (code units, stable).
    QCoro::Task<records::EVESkillsData> fetchSkills(qint64 characterID, QString token, QHash<qint64, staticdata::TypeInfo> typeInfo);
    // Sorted by queue position (stable); attributes from `skillAttrs`, 0 when unknown.
    QCoro::Task<std::vector<records::EVESkillQueueItem>> fetchSkillQueue(qint64 characterID, QString token,
                                                                         QHash<qint64, staticdata::TypeInfo> typeInfo,
                                                                         QHash<qint64, staticdata::SkillAttributes> skillAttrs);
    QCoro::Task<records::EVECharacterAttributes> fetchAttributes(qint64 characterID, QString token);
    QCoro::Task<std::vector<qint64>> fetchImplants(qint64 characterID, QString token);
    QCoro::Task<double> fetchWalletBalance(qint64 characterID, QString token);
    QCoro::Task<ESILocationRaw> fetchLocation(qint64 characterID, QString token);
    QCoro::Task<ESIShipRaw> fetchShip(qint64 characterID, QString token);
    QCoro::Task<ESIClonesRaw> fetchClones(qint64 characterID, QString token);
    QCoro::Task<records::EVECharacterFatigue> fetchFatigue(qint64 characterID, QString token);
    // Pages in API order until the first entry at or below `sinceRefID`.
    QCoro::Task<std::vector<records::EVEWalletJournalEntry>> fetchWalletJournal(qint64 characterID, QString token, qint64 sinceRefID);
    // "?from_id=" only when `fromID` > 0.
    QCoro::Task<std::vector<ESIWalletTransactionRaw>> fetchWalletTransactions(qint64 characterID, QString token, qint64 fromID);

    // Assets, contracts and orders of a character; market reference prices.
    QCoro::Task<std::vector<ESIAssetRaw>> fetchAssets(qint64 characterID, QString token);
    // Chunks of 1000 IDs, one after another; names exactly "None" are left out, a later
    // record wins. No IDs: no request.
    QCoro::Task<QHash<qint64, QString>> fetchAssetNames(qint64 characterID, QList<qint64> itemIDs, QString token);
    // adjusted_price, else average_price; only prices above 0; a later record wins.
    QCoro::Task<QHash<qint64, double>> fetchMarketPrices();
    QCoro::Task<std::vector<ESIContractRaw>> fetchContracts(qint64 characterID, QString token);
    QCoro::Task<std::vector<ESIContractItemRaw>> fetchContractItems(qint64 characterID, qint64 contractID, QString token);
    QCoro::Task<std::vector<ESIContractBidRaw>> fetchContractBids(qint64 characterID, qint64 contractID, QString token);
    QCoro::Task<std::vector<ESIMarketOrderRaw>> fetchMarketOrders(qint64 characterID, QString token);
    QCoro::Task<std::vector<ESIMarketOrderRaw>> fetchMarketOrderHistory(qint64 characterID, QString token);

    // Industry, planets, killmails and mining.
    QCoro::Task<std::vector<ESIIndustryJobRaw>> fetchIndustryJobs(qint64 characterID, QString token, bool includeCompleted);
    QCoro::Task<std::vector<ESIPlanetSummaryRaw>> fetchPlanets(qint64 characterID, QString token);
    QCoro::Task<ESIPlanetLayoutRaw> fetchPlanetLayout(qint64 characterID, qint64 planetID, QString token);
    // Pages in API order until the first summary at or below `sinceKillmailID`.
    QCoro::Task<std::vector<ESIKillmailSummaryRaw>> fetchRecentKillmails(qint64 characterID, QString token, qint64 sinceKillmailID);
    // The hash goes into the path, so anything but hexadecimal digits fails before sending
    // (std::invalid_argument).
    QCoro::Task<ESIKillmailRaw> fetchKillmail(qint64 killmailID, QString hash);
    QCoro::Task<std::vector<ESIMiningEntryRaw>> fetchMiningLedger(qint64 characterID, QString token);

    // Prices, loyalty, affiliation, roles and public corporation records.
    // The mean of the best buy and best sell at Jita 4-4 in The Forge; absent when
    // either side has no order there.
    QCoro::Task<std::optional<double>> fetchMidPrice(qint64 typeID);
    // (corporation ID, points) in API order.
    QCoro::Task<std::vector<std::pair<qint64, qint64>>> fetchLoyaltyPoints(qint64 characterID, QString token);
    // One request for all IDs; no IDs: no request; the first record of a character wins.
    QCoro::Task<QHash<qint64, ESIAffiliation>> fetchAffiliations(QList<qint64> characterIDs);
    QCoro::Task<QStringList> fetchRoles(qint64 characterID, QString token);
    QCoro::Task<ESICorporationDetail> fetchCorporationDetail(qint64 corporationID);
    QCoro::Task<ESIAllianceInfo> fetchAlliance(qint64 allianceID);

    // Corporation data, read with the director's `token`.
    struct DivisionNames
    {
        QHash<qint64, QString> wallet;
        QHash<qint64, QString> hangar;
    };
    QCoro::Task<std::vector<ESICorpWalletRaw>> fetchCorporationWallets(qint64 corporationID, QString token);
    // Divisions without a name, or with an empty one, have no entry; a later one wins.
    QCoro::Task<DivisionNames> fetchCorporationDivisions(qint64 corporationID, QString token);
    QCoro::Task<std::vector<records::EVEWalletJournalEntry>> fetchCorporationWalletJournal(qint64 corporationID, qint64 division, QString token,
                                                                                     qint64 sinceRefID);
    QCoro::Task<std::vector<ESIWalletTransactionRaw>> fetchCorporationWalletTransactions(qint64 corporationID, qint64 division, QString token,
                                                                                         qint64 fromID);
    QCoro::Task<std::vector<ESIContractItemRaw>> fetchCorporationContractItems(qint64 corporationID, qint64 contractID, QString token);
    QCoro::Task<std::vector<ESIContractBidRaw>> fetchCorporationContractBids(qint64 corporationID, qint64 contractID, QString token);
    QCoro::Task<std::vector<ESICorpMarketOrderRaw>> fetchCorporationMarketOrders(qint64 corporationID, QString token);
    QCoro::Task<std::vector<ESICorpIndustryJobRaw>> fetchCorporationIndustryJobs(qint64 corporationID, QString token, bool includeCompleted);
    QCoro::Task<std::vector<ESIContractRaw>> fetchCorporationContracts(qint64 corporationID, QString token);
    QCoro::Task<std::vector<ESIAssetRaw>> fetchCorporationAssets(qint64 corporationID, QString token);
    QCoro::Task<QHash<qint64, QString>> fetchCorporationAssetNames(qint64 corporationID, QList<qint64> itemIDs, QString token);

    // Lookups for the name resolver.
    QCoro::Task<ESIStationInfo> fetchStation(qint64 stationID);
    QCoro::Task<ESIStructureInfo> fetchStructure(qint64 structureID, QString token);
    // Name and ticker only: a founding date the full record would reject does not matter.
    QCoro::Task<ESICorporationInfo> fetchCorporationInfo(qint64 corporationID);

    // Public universe names in one POST, sent as given (an empty list too); the first
    // record of an ID wins.
    QCoro::Task<QHash<qint64, QString>> fetchUniverseNames(QList<qint64> ids);
    // Every order of one side ("buy" or "sell") of a type in a region, all pages.
    QCoro::Task<std::vector<Order>> fetchRegionOrders(QString orderType, qint64 regionID, qint64 typeID);

private:
    // Every body of a route the cache keeps (GET) is read through here. One that does
    // not decode leaves the memory cache, so the next call of its address asks the
    // server instead of failing on the same copy until it expires.
    template<typename Decode>
    auto decoded(const ESIResponse &response, Decode &&decode) -> decltype(decode(response.body))
    {
        try {
            return decode(response.body);
        } catch (...) {
            forgetAnswer(response);
            throw;
        }
    }
    void forgetAnswer(const ESIResponse &response);

    template<typename T>
    QCoro::Task<T> getObject(ESIRequest request)
    {
        const ESIResponse response = co_await perform(std::move(request));
        co_return decoded(response, [](const QByteArray &body) { return wire::decodeObject<T>(body); });
    }

    template<typename T>
    QCoro::Task<std::vector<T>> getList(ESIRequest request)
    {
        const ESIResponse response = co_await perform(std::move(request));
        co_return decoded(response, [](const QByteArray &body) { return wire::decodeList<T>(body); });
    }

    template<typename T>
    QCoro::Task<std::vector<T>> getPages(std::function<ESIRequest(qint64 page)> build)
    {
        std::vector<T> out;
        auto paging = forEachPage(std::move(build), [&out](qint64 number, qint64 pages, const QByteArray &body) {
            auto page = wire::decodeList<T>(body);
            if (number == 1) {
                out.clear();
                // Room for the pages announced, taken once: a list grown page by page
                // moves every record it holds, into memory touched all at once, each
                // time it outgrows its room (a hundred thousand at the last pages). A
                // server announcing far more pages than it sends, or a page 1 far
                // larger than the API's, reserves no more than ReservedPages pages and
                // ReservedRecords records: the room is kept by the list afterwards.
                out.reserve(std::min(page.size() * static_cast<std::size_t>(std::min(pages, ReservedPages)), ReservedRecords));
            }
            out.insert(out.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
            return true;
        });
        co_await std::move(paging);
        co_return out;
    }

    QCoro::Task<std::vector<records::EVEWalletJournalEntry>> journalPages(std::function<ESIRequest(qint64 page)> build, qint64 sinceRefID);
    QCoro::Task<QHash<qint64, QString>> assetNames(QString path, QList<qint64> itemIDs, QString token);

    // One page of a walk. A 304 confirms a page's body but states no page count, so the
    // count stored with the page stands in for it only while it agrees with the count
    // the server has stated in this walk (`statedPages`), or, before the server has
    // stated one, while it sends the walk on past this page. Otherwise the page is asked
    // for whole, and its answer states the count of now: a walk never ends on a stored
    // count, which would walk a list grown behind an unchanged last page short, or ask
    // a shrunk one for a page it no longer has.
    QCoro::Task<ESIResponse> askPage(ESIRequest request, qint64 page, std::optional<qint64> statedPages);

    [[nodiscard]] QNetworkRequest networkRequest(const ESIRequest &request) const;
    // One request as it is, without any bearer renewal.
    QCoro::Task<ESIResponse> send(ESIRequest request);
    [[nodiscard]] std::shared_ptr<const BearerRenewal> renewalFor(const QString &accessToken);

    QUrl m_baseUrl;
    ESIThrottle m_throttle;
    QNetworkAccessManager m_network;
    MemoryNetworkCache *m_cache;
    bool m_closed = false;
    QHash<QString, QList<std::weak_ptr<const BearerRenewal>>> m_lentBearers;
};

// An API answer saying the bearer token has expired or is not valid (a 401 or 403
// whose body says so), as opposed to a route the token's scopes do not cover.
[[nodiscard]] bool isRefusedToken(int status, const QString &body);

// The number of pages an answer announces: strict decimal "X-Pages", missing or
// unreadable = 1, held within 1..ESIService::MaxPages.
[[nodiscard]] qint64 pageCount(const ESIResponse &response);

} // namespace esi
