#pragma once

#include <optional>
#include <string>

#include <QString>

#include "esi/WireRecords.h"

// Public lookups: universe names, regional market orders, reference prices, stations,
// structures and the short corporation and alliance records.
namespace esi {

struct ESINameResult
{
    qint64 id = 0;
    QString name;
    QString category; // required although no caller uses it

    [[nodiscard]] static ESINameResult fromJson(const wire::Json &json, const std::string &path = {});
};

// One regional market order, as the mid price reads it; every other key is ignored.
struct Order
{
    double price = 0;
    qint64 location_id = 0;

    [[nodiscard]] static Order fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIMarketPrice
{
    qint64 type_id = 0;
    std::optional<double> adjusted_price;
    std::optional<double> average_price;

    [[nodiscard]] static ESIMarketPrice fromJson(const wire::Json &json, const std::string &path = {});
};

// An NPC station; the system key differs from the structure's and the other one fails.
struct ESIStationInfo
{
    QString name;
    qint64 system_id = 0;

    [[nodiscard]] static ESIStationInfo fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIStructureInfo
{
    QString name;
    qint64 solar_system_id = 0;

    [[nodiscard]] static ESIStructureInfo fromJson(const wire::Json &json, const std::string &path = {});
};

// The short reading of a corporation: name and ticker only, so a body with a date the
// full record would reject still yields them.
struct ESICorporationInfo
{
    QString name;
    QString ticker;

    [[nodiscard]] static ESICorporationInfo fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIAllianceInfo
{
    QString name;
    QString ticker;

    [[nodiscard]] static ESIAllianceInfo fromJson(const wire::Json &json, const std::string &path = {});
};

} // namespace esi
