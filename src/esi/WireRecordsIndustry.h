/*
 * Plain records that mirror the API's JSON for industry jobs, mining ledger rows, planet summaries
 * and planet layouts, each filled by its own static fromJson from a wire::Json value and the path
 * of that value in the body. The planet layout nests furthest: a layout holds pins, routes and
 * links, and a pin may carry contents and extractor details with their heads. Routes and links
 * name pins by pin_id rather than holding them. Members held in std::optional may be missing from
 * a record; every other member always holds a value, zero or empty by default.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "esi/WireRecords.h"

// Industry jobs of characters and corporations, the mining ledger and planetary
// colonies. Every timestamp here stays the text the API sent; the loaders parse it.
// An absent optional list or object is not the same as an empty one.
namespace esi {

// A character's job. Its members match ESICorpIndustryJobRaw apart from station_id, so a change to
// the key set of one usually has to be made in the other as well.
struct ESIIndustryJobRaw
{
    qint64 job_id = 0;
    qint64 activity_id = 0;
    qint64 blueprint_id = 0;
    qint64 blueprint_location_id = 0;
    qint64 blueprint_type_id = 0;
    // std::optional keeps a missing key apart from a zero or empty value, which the plain qint64
    // and QString members here cannot do.
    std::optional<qint64> completed_character_id;
    std::optional<QString> completed_date;
    std::optional<double> cost;
    qint64 duration = 0;
    QString end_date;
    qint64 facility_id = 0;
    qint64 installer_id = 0;
    std::optional<qint64> licensed_runs;
    qint64 output_location_id = 0;
    std::optional<QString> pause_date;
    std::optional<double> probability;
    std::optional<qint64> product_type_id;
    qint64 runs = 0;
    QString start_date;
    qint64 station_id = 0;
    QString status;
    std::optional<qint64> successful_runs;

    // As in the killmail readers, path names where this object sits in the body and is empty for a
    // top-level object.
    [[nodiscard]] static ESIIndustryJobRaw fromJson(const wire::Json &json, const std::string &path = {});
};

// A corporation's job: "location_id" in place of the character's "station_id".
struct ESICorpIndustryJobRaw
{
    qint64 job_id = 0;
    qint64 activity_id = 0;
    qint64 blueprint_id = 0;
    qint64 blueprint_location_id = 0;
    qint64 blueprint_type_id = 0;
    std::optional<qint64> completed_character_id;
    std::optional<QString> completed_date;
    std::optional<double> cost;
    qint64 duration = 0;
    QString end_date;
    qint64 facility_id = 0;
    qint64 installer_id = 0;
    std::optional<qint64> licensed_runs;
    qint64 location_id = 0;
    qint64 output_location_id = 0;
    std::optional<QString> pause_date;
    std::optional<double> probability;
    std::optional<qint64> product_type_id;
    qint64 runs = 0;
    QString start_date;
    QString status;
    std::optional<qint64> successful_runs;

    [[nodiscard]] static ESICorpIndustryJobRaw fromJson(const wire::Json &json, const std::string &path = {});
};

// One mining ledger row: a quantity of type_id mined in solar_system_id on the given day.
struct ESIMiningEntryRaw
{
    QString date; // a day, "yyyy-MM-dd"
    qint64 quantity = 0;
    qint64 solar_system_id = 0;
    qint64 type_id = 0;

    [[nodiscard]] static ESIMiningEntryRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIPlanetSummaryRaw
{
    QString last_update;
    qint64 num_pins = 0;
    qint64 owner_id = 0;
    qint64 planet_id = 0;
    QString planet_type;
    qint64 solar_system_id = 0;
    qint64 upgrade_level = 0;

    [[nodiscard]] static ESIPlanetSummaryRaw fromJson(const wire::Json &json, const std::string &path = {});
};

// The three lists below are plain vectors, unlike the optional lists inside a pin, so at this
// level the record cannot tell a missing list from an empty one.
struct ESIPlanetLayoutRaw
{
    // pin_id is the value that Route and Link use in source_pin_id and destination_pin_id.
    struct Pin
    {
        struct Content
        {
            qint64 amount = 0;
            qint64 type_id = 0;

            [[nodiscard]] static Content fromJson(const wire::Json &json, const std::string &path = {});
        };

        // Every member is optional, so an extractor with no heads and one whose head list is empty
        // stay distinct.
        struct ExtractorDetails
        {
            struct Head
            {
                qint64 head_id = 0;
                double latitude = 0;
                double longitude = 0;

                [[nodiscard]] static Head fromJson(const wire::Json &json, const std::string &path = {});
            };

            std::optional<qint64> cycle_time;
            std::optional<double> head_radius;
            std::optional<std::vector<Head>> heads;
            std::optional<qint64> product_type_id;
            std::optional<qint64> qty_per_cycle;

            [[nodiscard]] static ExtractorDetails fromJson(const wire::Json &json, const std::string &path = {});
        };

        // Held per pin as a list of type and amount pairs, with integer amounts, whereas
        // Route::quantity is a double.
        std::optional<std::vector<Content>> contents;
        std::optional<QString> expiry_time;
        std::optional<ExtractorDetails> extractor_details;
        std::optional<QString> install_time;
        std::optional<QString> last_cycle_start;
        double latitude = 0;
        double longitude = 0;
        qint64 pin_id = 0;
        std::optional<qint64> schematic_id;
        qint64 type_id = 0;

        [[nodiscard]] static Pin fromJson(const wire::Json &json, const std::string &path = {});
    };

    // Moves content_type_id from source_pin_id to destination_pin_id; both must match the pin_id
    // of a pin in the same layout.
    struct Route
    {
        qint64 content_type_id = 0;
        qint64 destination_pin_id = 0;
        double quantity = 0;
        qint64 route_id = 0;
        qint64 source_pin_id = 0;
        std::optional<std::vector<qint64>> waypoints;

        [[nodiscard]] static Route fromJson(const wire::Json &json, const std::string &path = {});
    };

    // Joins two pins by their pin_id values at the given link_level.
    struct Link
    {
        qint64 destination_pin_id = 0;
        qint64 link_level = 0;
        qint64 source_pin_id = 0;

        [[nodiscard]] static Link fromJson(const wire::Json &json, const std::string &path = {});
    };

    std::vector<Pin> pins;
    std::vector<Route> routes;
    std::vector<Link> links;

    [[nodiscard]] static ESIPlanetLayoutRaw fromJson(const wire::Json &json, const std::string &path = {});
};

} // namespace esi
