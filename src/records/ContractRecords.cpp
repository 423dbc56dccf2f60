#include "records/ContractRecords.h"

namespace records {

using common::json::Json;
using common::json::ObjectReader;

EVEContract EVEContract::fromJson(const Json &json, JsonDates dates, const std::string &path)
{
    const ObjectReader r(json, path);
    EVEContract c;
    c.id = r.requiredInt("id");
    c.type = r.requiredString("type");
    c.status = r.requiredString("status");
    c.title = r.requiredString("title");
    c.issuerID = r.requiredInt("issuerID");
    c.issuerName = r.requiredString("issuerName");
    c.assigneeID = r.requiredInt("assigneeID");
    c.assigneeName = r.requiredString("assigneeName");
    c.acceptorID = r.requiredInt("acceptorID");
    c.acceptorName = r.requiredString("acceptorName");
    c.startLocationID = r.requiredInt("startLocationID");
    c.endLocationID = r.requiredInt("endLocationID");
    c.startLocationName = r.requiredString("startLocationName");
    c.endLocationName = r.requiredString("endLocationName");
    c.price = r.requiredDouble("price");
    c.reward = r.requiredDouble("reward");
    c.volume = r.requiredDouble("volume");
    c.dateIssued = requiredDate(r, "dateIssued", dates);
    c.dateExpired = requiredDate(r, "dateExpired", dates);
    c.dateCompleted = optionalDate(r, "dateCompleted", dates);
    c.availability = r.requiredString("availability");
    c.forCorporation = r.requiredBool("forCorporation");
    return c;
}

Json toJson(const EVEContract &c, JsonDates dates)
{
    Json j = Json::object();
    j["id"] = c.id;
    j["type"] = toJson(c.type);
    j["status"] = toJson(c.status);
    j["title"] = toJson(c.title);
    j["issuerID"] = c.issuerID;
    j["issuerName"] = toJson(c.issuerName);
    j["assigneeID"] = c.assigneeID;
    j["assigneeName"] = toJson(c.assigneeName);
    j["acceptorID"] = c.acceptorID;
    j["acceptorName"] = toJson(c.acceptorName);
    j["startLocationID"] = c.startLocationID;
    j["endLocationID"] = c.endLocationID;
    j["startLocationName"] = toJson(c.startLocationName);
    j["endLocationName"] = toJson(c.endLocationName);
    j["price"] = c.price;
    j["reward"] = c.reward;
    j["volume"] = c.volume;
    j["dateIssued"] = dateToJson(c.dateIssued, dates);
    j["dateExpired"] = dateToJson(c.dateExpired, dates);
    putOptionalDate(j, "dateCompleted", c.dateCompleted, dates);
    j["availability"] = toJson(c.availability);
    j["forCorporation"] = c.forCorporation;
    return j;
}

} // namespace records
