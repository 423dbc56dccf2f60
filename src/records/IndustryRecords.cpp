/*
 * Turns a stored industry job into display text, icon names and colours, and converts it to and
 * from JSON. The status helpers are layered: effectiveStatus decides whether an active job has
 * reached its end, and statusText, statusDisplayName and statusColor each call it with the
 * caller's `now` instead of reading the clock. Both JSON directions always use the
 * ReferenceSeconds date form, unlike records that take the form as a parameter.
 */
#include "records/IndustryRecords.h"

#include "common/TextCase.h"
#include "records/RecordJson.h"
#include "records/SkillTexts.h"

namespace records {

using common::json::Json;
using common::json::ObjectReader;

namespace {

using common::capitalizedWords;

} // namespace

// An unknown activity ID is not an error: 42 gives "Activity 42", so a new activity still gets a
// label.
QString EVEIndustryJob::activityName() const
{
    switch (activityID) {
    case 1:
        return QStringLiteral("Manufacturing");
    case 3:
        return QStringLiteral("Time Efficiency Research");
    case 4:
        return QStringLiteral("Material Efficiency Research");
    case 5:
        return QStringLiteral("Copying");
    case 8:
        return QStringLiteral("Invention");
    case 9:
    // Both reaction IDs share one label, so the two cannot be told apart by name.
    case 11:
        return QStringLiteral("Reactions");
    default:
        return QStringLiteral("Activity %1").arg(activityID);
    }
}

QString EVEIndustryJob::activityIcon() const
{
    switch (activityID) {
    case 1:
        return QStringLiteral("hammer.fill");
    case 3:
        return QStringLiteral("clock.arrow.circlepath");
    case 4:
        return QStringLiteral("atom");
    case 5:
        return QStringLiteral("doc.on.doc");
    case 8:
        return QStringLiteral("lightbulb");
    case 9:
    case 11:
        return QStringLiteral("flask");
    default:
        // Any activity without its own symbol, including those activityName labels only by number,
        // falls back to this one.
        return QStringLiteral("gearshape");
    }
}

QString EVEIndustryJob::effectiveStatus(const QDateTime &now) const
{
    // The comparison is inclusive: with endDate 12:00 and now 12:00 the job already reads "ready".
    // Only the exact lower-case word "active" is promoted.
    if (status == QLatin1String("active") && now >= endDate)
        return QStringLiteral("ready");
    return status;
}

QString EVEIndustryJob::statusText(const QDateTime &now) const
{
    const QString e = effectiveStatus(now);
    if (e == QLatin1String("paused"))
        return QStringLiteral("Paused");
    if (e == QLatin1String("ready"))
        return QStringLiteral("Ready");
    // Reached only while now is before endDate, because an active job at or past its end became
    // "ready" above, so the milliseconds left are positive; they are turned into seconds for
    // formatDuration.
    if (e == QLatin1String("active"))
        return records::formatDuration(double(now.msecsTo(endDate)) / 1000.0);
    // Other words, such as delivered or cancelled, go through the display-name table, which
    // recomputes the effective status from the same `now`.
    return statusDisplayName(now);
}

QString EVEIndustryJob::statusDisplayName(const QDateTime &now) const
{
    const QString e = effectiveStatus(now);
    static const struct {
        QLatin1String word;
        const char *name;
    } known[] = {
        {QLatin1String("active"), "Active"},       {QLatin1String("paused"), "Paused"},
        {QLatin1String("ready"), "Ready"},         {QLatin1String("delivered"), "Delivered"},
        {QLatin1String("cancelled"), "Cancelled"}, {QLatin1String("reverted"), "Reverted"},
    };
    // Known words map to fixed labels by exact match; any other word is passed to capitalizedWords
    // rather than rejected.
    for (const auto &k : known) {
        if (e == k.word)
            return QString::fromLatin1(k.name);
    }
    return capitalizedWords(e);
}

EVEIndustryJob::StatusColor EVEIndustryJob::statusColor(const QDateTime &now) const
{
    const QString e = effectiveStatus(now);
    if (e == QLatin1String("active"))
        return StatusColor::Green;
    if (e == QLatin1String("ready"))
        return StatusColor::Blue;
    if (e == QLatin1String("paused"))
        return StatusColor::Orange;
    // A cancelled or reverted job reads red; delivered and unknown words fall through to
    // Secondary.
    if (e == QLatin1String("cancelled") || e == QLatin1String("reverted"))
        return StatusColor::Red;
    return StatusColor::Secondary;
}

Json toJson(const EVEIndustryJob &job)
{
    Json json{
        {"id", job.id},
        {"activityID", job.activityID},
        {"blueprintTypeID", job.blueprintTypeID},
        {"blueprintTypeName", toJson(job.blueprintTypeName)},
        {"facilityID", job.facilityID},
        {"stationID", job.stationID},
        {"locationName", toJson(job.locationName)},
        {"runs", job.runs},
        {"startDate", dateToJson(job.startDate, JsonDates::ReferenceSeconds)},
        {"endDate", dateToJson(job.endDate, JsonDates::ReferenceSeconds)},
        {"duration", job.duration},
        {"status", toJson(job.status)},
    };
    // Optional fields are added after the fixed keys, so absent ones are left out of the object
    // rather than written.
    putOptional(json, "productTypeID", job.productTypeID);
    putOptional(json, "productTypeName", job.productTypeName);
    putOptional(json, "licensedRuns", job.licensedRuns);
    putOptional(json, "successfulRuns", job.successfulRuns);
    putOptional(json, "probability", job.probability);
    putOptional(json, "cost", job.cost);
    putOptionalDate(json, "pauseDate", job.pauseDate, JsonDates::ReferenceSeconds);
    return json;
}

EVEIndustryJob EVEIndustryJob::fromJson(const Json &json, const std::string &path)
{
    // Required keys are read in statement order, so when several are missing the error comes from
    // the first one read.
    const ObjectReader r(json, path);
    EVEIndustryJob job;
    job.id = r.requiredInt("id");
    job.activityID = r.requiredInt("activityID");
    job.blueprintTypeID = r.requiredInt("blueprintTypeID");
    job.blueprintTypeName = r.requiredString("blueprintTypeName");
    job.productTypeID = r.optionalInt("productTypeID");
    job.productTypeName = r.optionalString("productTypeName");
    job.facilityID = r.requiredInt("facilityID");
    job.stationID = r.requiredInt("stationID");
    job.locationName = r.requiredString("locationName");
    job.runs = r.requiredInt("runs");
    job.licensedRuns = r.optionalInt("licensedRuns");
    job.successfulRuns = r.optionalInt("successfulRuns");
    job.probability = r.optionalDouble("probability");
    job.cost = r.optionalDouble("cost");
    // Dates are read in the same ReferenceSeconds form that toJson writes, so both directions
    // agree.
    job.startDate = requiredDate(r, "startDate", JsonDates::ReferenceSeconds);
    job.endDate = requiredDate(r, "endDate", JsonDates::ReferenceSeconds);
    job.pauseDate = optionalDate(r, "pauseDate", JsonDates::ReferenceSeconds);
    job.duration = r.requiredInt("duration");
    job.status = r.requiredString("status");
    return job;
}

} // namespace records
