#pragma once

#include <optional>
#include <string>

#include <QDateTime>
#include <QString>

#include "common/StrictJson.h"

namespace records {

// One industry job of a character or a corporation, with names from the static data;
// identified by `id`. The status rules take the reference time from the caller (a
// view's timer), so the record never reads the clock.
//
// JSON ("industry" and "corpIndustry" snapshots, lists of jobs):
// `EVEIndustryJob::fromJson(json, path)` throws common::json::JsonError for a missing
// or mistyped required key (`path` prefixes the error text); the free `toJson` writes
// the field names as keys, leaves absent optional fields out and writes dates as
// seconds since 2001-01-01 00:00:00 UTC. Missing or null optional keys read absent;
// unknown keys are ignored.
struct EVEIndustryJob
{
    // The colours a view maps to its palette; `Secondary` is the dimmed text colour.
    enum class StatusColor { Green, Blue, Orange, Red, Secondary };

    qint64 id = 0;
    qint64 activityID = 0; // 1 manufacturing, 3 TE, 4 ME research, 5 copying, 8 invention, 9 and 11 reactions
    qint64 blueprintTypeID = 0;
    QString blueprintTypeName;
    std::optional<qint64> productTypeID;
    std::optional<QString> productTypeName;
    qint64 facilityID = 0;
    qint64 stationID = 0;
    QString locationName;
    qint64 runs = 0;
    std::optional<qint64> licensedRuns;
    std::optional<qint64> successfulRuns;
    std::optional<double> probability; // 0 to 1, inventions only
    std::optional<double> cost;        // ISK
    QDateTime startDate;
    QDateTime endDate;
    std::optional<QDateTime> pauseDate;
    qint64 duration = 0; // seconds
    QString status;      // the API's lower-case word, kept as it comes

    [[nodiscard]] QString activityName() const;
    [[nodiscard]] QString activityIcon() const; // a symbol name of the icon set

    // "ready" for an "active" job whose end has come; otherwise `status` as stored.
    // Status words compare exactly: "Active" is not active.
    [[nodiscard]] QString effectiveStatus(const QDateTime &now) const;
    // "Paused", "Ready", the time left of an active job, else the display name.
    [[nodiscard]] QString statusText(const QDateTime &now) const;
    [[nodiscard]] QString statusDisplayName(const QDateTime &now) const;
    [[nodiscard]] StatusColor statusColor(const QDateTime &now) const;

    [[nodiscard]] static EVEIndustryJob fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEIndustryJob &job);

} // namespace records
