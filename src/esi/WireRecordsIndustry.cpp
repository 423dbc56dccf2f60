/*
 * Decodes industry jobs, mining ledger lines, planet summaries and full planet layouts. Their date
 * members are kept as text and not parsed here. The layout decoder descends from the body into
 * pins, routes and links, from each pin into its contents and extractor details, and from each
 * extractor into its heads. Every level reads through an ObjectReader with the child path, so a
 * failure deep in the tree names its place. Any failing element throws and fails the whole layout.
 */
#include "esi/WireRecordsIndustry.h"

namespace esi {

using wire::Json;
using wire::ObjectReader;

// After blueprint_type_id the keys are read in alphabetical order. The braced list fills the
// struct in member order, so each read's position must match its member. completed_date, end_date,
// pause_date and start_date stay strings, and only end_date and start_date are required.
ESIIndustryJobRaw ESIIndustryJobRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("job_id"),
        r.requiredInt("activity_id"),
        r.requiredInt("blueprint_id"),
        r.requiredInt("blueprint_location_id"),
        r.requiredInt("blueprint_type_id"),
        r.optionalInt("completed_character_id"),
        r.optionalString("completed_date"),
        r.optionalDouble("cost"),
        r.requiredInt("duration"),
        r.requiredString("end_date"),
        r.requiredInt("facility_id"),
        r.requiredInt("installer_id"),
        r.optionalInt("licensed_runs"),
        r.requiredInt("output_location_id"),
        r.optionalString("pause_date"),
        r.optionalDouble("probability"),
        r.optionalInt("product_type_id"),
        r.requiredInt("runs"),
        r.requiredString("start_date"),
        r.requiredInt("station_id"),
        r.requiredString("status"),
        r.optionalInt("successful_runs"),
    };
}

// Same keys as the character job, except that a required location_id is read here and no
// station_id is read.
ESICorpIndustryJobRaw ESICorpIndustryJobRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredInt("job_id"),
        r.requiredInt("activity_id"),
        r.requiredInt("blueprint_id"),
        r.requiredInt("blueprint_location_id"),
        r.requiredInt("blueprint_type_id"),
        r.optionalInt("completed_character_id"),
        r.optionalString("completed_date"),
        r.optionalDouble("cost"),
        r.requiredInt("duration"),
        r.requiredString("end_date"),
        r.requiredInt("facility_id"),
        r.requiredInt("installer_id"),
        r.optionalInt("licensed_runs"),
        r.requiredInt("location_id"),
        r.requiredInt("output_location_id"),
        r.optionalString("pause_date"),
        r.optionalDouble("probability"),
        r.optionalInt("product_type_id"),
        r.requiredInt("runs"),
        r.requiredString("start_date"),
        r.requiredString("status"),
        r.optionalInt("successful_runs"),
    };
}

// date stays text, and all four keys are required.
ESIMiningEntryRaw ESIMiningEntryRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredString("date"), r.requiredInt("quantity"), r.requiredInt("solar_system_id"), r.requiredInt("type_id")};
}

// last_update stays text, and every one of the seven keys is required.
ESIPlanetSummaryRaw ESIPlanetSummaryRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.requiredString("last_update"),
        r.requiredInt("num_pins"),
        r.requiredInt("owner_id"),
        r.requiredInt("planet_id"),
        r.requiredString("planet_type"),
        r.requiredInt("solar_system_id"),
        r.requiredInt("upgrade_level"),
    };
}

using Pin = ESIPlanetLayoutRaw::Pin;

// amount and type_id are both required integers.
Pin::Content Pin::Content::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("amount"), r.requiredInt("type_id")};
}

Pin::ExtractorDetails::Head Pin::ExtractorDetails::Head::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("head_id"), r.requiredDouble("latitude"), r.requiredDouble("longitude")};
}

// Every extractor member is optional, including the heads list. A present heads array must still
// decode fully, so one bad head fails the extractor and with it the pin.
Pin::ExtractorDetails Pin::ExtractorDetails::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        r.optionalInt("cycle_time"),
        r.optionalDouble("head_radius"),
        wire::optionalRecordList<Head>(r, "heads"),
        r.optionalInt("product_type_id"),
        r.optionalInt("qty_per_cycle"),
    };
}

// Filled member by member, so the first error reported follows this read order, with contents
// first. latitude, longitude, pin_id and type_id are required and throw when missing. The other
// members stay empty when missing or null.
Pin Pin::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    Pin pin;
    pin.contents = wire::optionalRecordList<Content>(r, "contents");
    pin.expiry_time = r.optionalString("expiry_time");
    // optionalObject gives a pointer only for a present object. The nested decoder gets the child
    // path, so its errors name extractor_details.
    if (const Json *details = r.optionalObject("extractor_details"))
        pin.extractor_details = ExtractorDetails::fromJson(*details, r.pathOf("extractor_details"));
    pin.install_time = r.optionalString("install_time");
    pin.last_cycle_start = r.optionalString("last_cycle_start");
    pin.latitude = r.requiredDouble("latitude");
    pin.longitude = r.requiredDouble("longitude");
    pin.pin_id = r.requiredInt("pin_id");
    pin.schematic_id = r.optionalInt("schematic_id");
    pin.type_id = r.requiredInt("type_id");
    return pin;
}

// waypoints starts as nullopt in the braced list and is set afterwards only for a present array. A
// missing or null key therefore stays distinct from an empty list.
ESIPlanetLayoutRaw::Route ESIPlanetLayoutRaw::Route::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    Route route{r.requiredInt("content_type_id"), r.requiredInt("destination_pin_id"), r.requiredDouble("quantity"),
                r.requiredInt("route_id"), r.requiredInt("source_pin_id"), std::nullopt};
    if (const Json *waypoints = r.optionalArray("waypoints"))
        route.waypoints = wire::intList(*waypoints, r.pathOf("waypoints"));
    return route;
}

// All three keys are required integers.
ESIPlanetLayoutRaw::Link ESIPlanetLayoutRaw::Link::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {r.requiredInt("destination_pin_id"), r.requiredInt("link_level"), r.requiredInt("source_pin_id")};
}

// All three arrays are required. pins decode first, so a bad pin is reported before any route or
// link is read.
ESIPlanetLayoutRaw ESIPlanetLayoutRaw::fromJson(const Json &json, const std::string &path)
{
    const ObjectReader r(json, path);
    return {
        wire::recordList<Pin>(r.requiredArray("pins"), r.pathOf("pins")),
        wire::recordList<Route>(r.requiredArray("routes"), r.pathOf("routes")),
        wire::recordList<Link>(r.requiredArray("links"), r.pathOf("links")),
    };
}

} // namespace esi
