#pragma once

#include <optional>
#include <string>

#include <QDateTime>
#include <QString>

#include "records/RecordJson.h"

namespace records {

// One contract of a character or corporation. Identified by `id`; no equality of
// its own. Codes (`type`, `status`, `availability`) are the API's, kept unchanged.
struct EVEContract
{
    qint64 id = 0;
    QString type;
    QString status;
    QString title;
    qint64 issuerID = 0;
    QString issuerName;
    qint64 assigneeID = 0;
    QString assigneeName;
    qint64 acceptorID = 0;
    QString acceptorName;
    qint64 startLocationID = 0;
    qint64 endLocationID = 0;
    QString startLocationName;
    QString endLocationName;
    double price = 0;  // ISK
    double reward = 0; // ISK
    double volume = 0; // cubic metres
    QDateTime dateIssued;
    QDateTime dateExpired;
    std::optional<QDateTime> dateCompleted;
    QString availability;
    bool forCorporation = false;

    // "Item Exchange", "Auction", "Courier", "Loan"; other codes capitalised.
    [[nodiscard]] QString typeDisplayName() const;
    [[nodiscard]] QString statusDisplayName() const;
    // "blue", "yellow", "green", "red" or "secondary".
    [[nodiscard]] QString statusColorName() const;
    // "-" for nothing, else one decimal with " m³", " km³" or " Mm³".
    [[nodiscard]] QString formattedVolume() const;
    // "Private - <assignee>" for an assigned contract, else the availability capitalised.
    [[nodiscard]] QString availabilityDisplayName() const;
    // The expiry as date and time, with "(N days)" or "(N hours)" left while in the future.
    [[nodiscard]] QString expirationDisplayText(const QDateTime &now) const;

    [[nodiscard]] static EVEContract fromJson(const common::json::Json &json,
                                              JsonDates dates = JsonDates::ReferenceSeconds,
                                              const std::string &path = {});
};
// An ISK amount in full: "-" for zero, else grouped with two decimals and " ISK".
[[nodiscard]] QString formatISK(double amount);

[[nodiscard]] common::json::Json toJson(const EVEContract &contract, JsonDates dates = JsonDates::ReferenceSeconds);

} // namespace records
