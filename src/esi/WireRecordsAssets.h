#pragma once

#include <optional>
#include <string>

#include <QDateTime>
#include <QString>

#include "esi/WireRecords.h"

// Assets with their names, contracts with items and bids, and market orders of
// characters and corporations. Contract and bid dates stay text (the loaders read
// them); an order's "issued" uses the lenient date reading.
namespace esi {

struct ESIAssetRaw
{
    qint64 item_id = 0;
    qint64 type_id = 0;
    qint64 location_id = 0;
    QString location_type;
    QString location_flag;
    qint64 quantity = 0;
    bool is_singleton = false;
    std::optional<bool> is_blueprint_copy;

    [[nodiscard]] static ESIAssetRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIAssetName
{
    qint64 item_id = 0;
    QString name;

    [[nodiscard]] static ESIAssetName fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIContractRaw
{
    qint64 contract_id = 0;
    QString type;
    QString status;
    std::optional<QString> title;
    qint64 issuer_id = 0;
    std::optional<qint64> issuer_corporation_id;
    qint64 assignee_id = 0;
    qint64 acceptor_id = 0;
    std::optional<qint64> start_location_id;
    std::optional<qint64> end_location_id;
    std::optional<double> price;
    std::optional<double> reward;
    std::optional<double> volume;
    QString date_issued;
    QString date_expired;
    std::optional<QString> date_completed;
    QString availability;
    bool for_corporation = false;

    [[nodiscard]] static ESIContractRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIContractItemRaw
{
    qint64 record_id = 0;
    qint64 type_id = 0;
    qint64 quantity = 0;
    std::optional<qint64> raw_quantity;
    bool is_singleton = false;
    bool is_included = false;

    [[nodiscard]] static ESIContractItemRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIContractBidRaw
{
    qint64 bid_id = 0;
    qint64 bidder_id = 0;
    double amount = 0;
    QString date_bid;

    [[nodiscard]] static ESIContractBidRaw fromJson(const wire::Json &json, const std::string &path = {});
};

// A character's order, open or from the history.
struct ESIMarketOrderRaw
{
    qint64 order_id = 0;
    qint64 type_id = 0;
    qint64 location_id = 0;
    qint64 region_id = 0;
    qint64 volume_total = 0;
    qint64 volume_remain = 0;
    double price = 0;
    std::optional<bool> is_buy_order; // absent on sell orders
    bool is_corporation = false;
    std::optional<QString> state;
    QDateTime issued;
    qint64 duration = 0;
    QString range;
    std::optional<qint64> min_volume;
    std::optional<double> escrow;

    [[nodiscard]] static ESIMarketOrderRaw fromJson(const wire::Json &json, const std::string &path = {});
};

// A corporation's order: the character's layout with the wallet division and the
// issuer where that one has "is_corporation" and "state".
struct ESICorpMarketOrderRaw
{
    qint64 order_id = 0;
    qint64 type_id = 0;
    qint64 location_id = 0;
    qint64 region_id = 0;
    qint64 volume_total = 0;
    qint64 volume_remain = 0;
    double price = 0;
    std::optional<bool> is_buy_order;
    std::optional<qint64> wallet_division;
    std::optional<qint64> issued_by;
    QDateTime issued;
    qint64 duration = 0;
    QString range;
    std::optional<qint64> min_volume;
    std::optional<double> escrow;

    [[nodiscard]] static ESICorpMarketOrderRaw fromJson(const wire::Json &json, const std::string &path = {});
};

} // namespace esi
