#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QUrl>

#include "records/RecordJson.h"

namespace records {

// The JSON keys of these records are a stored format (snapshot files written by one
// version are read by the next): they never change. Optional fields are written
// only when present and read as absent when missing or null.

// One signed-in character, or, in the global views, a corporation standing in for
// one. Equal and hashed by `id` alone, so an updated record is still "the same".
struct EVECharacter
{
    qint64 id = 0;
    QString name;
    std::optional<qint64> corporationID;
    std::optional<QString> corporationName;
    std::optional<qint64> allianceID;
    std::optional<QString> allianceName;
    std::optional<double> securityStatus;
    std::optional<QDateTime> birthday;
    std::optional<bool> isCorporation;

    // Image-server addresses: the portrait at size 128 (a corporation's logo when the
    // record stands for one), logos at size 64; nothing when the ID is absent.
    [[nodiscard]] QUrl portraitURL() const;
    [[nodiscard]] std::optional<QUrl> corporationLogoURL() const;
    [[nodiscard]] std::optional<QUrl> allianceLogoURL() const;

    friend bool operator==(const EVECharacter &a, const EVECharacter &b) { return a.id == b.id; }
    [[nodiscard]] static EVECharacter fromJson(const common::json::Json &json,
                                               JsonDates dates = JsonDates::ReferenceSeconds,
                                               const std::string &path = {});
};
[[nodiscard]] inline size_t qHash(const EVECharacter &c, size_t seed = 0) noexcept { return ::qHash(c.id, seed); }
[[nodiscard]] common::json::Json toJson(const EVECharacter &c, JsonDates dates = JsonDates::ReferenceSeconds);

// The corporation roles of one member, spelled as the API spells them.
struct CorpRoles
{
    QSet<QString> roles;

    friend bool operator==(const CorpRoles &a, const CorpRoles &b) { return a.roles == b.roles; }
    [[nodiscard]] static CorpRoles fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] size_t qHash(const CorpRoles &roles, size_t seed = 0) noexcept;
[[nodiscard]] common::json::Json toJson(const CorpRoles &roles);

// A registered corporation with the member whose sign-in reads its data. Equal and
// hashed by `id` alone.
struct EVECorporation
{
    qint64 id = 0;
    QString name;
    QString ticker;
    std::optional<qint64> allianceID;
    std::optional<QString> allianceName;
    std::optional<qint64> ceoID;
    std::optional<qint64> memberCount;
    std::optional<double> taxRate;
    std::optional<QDateTime> dateFounded;
    std::optional<qint64> homeStationID;
    std::optional<QString> corpDescription;
    qint64 directorCharacterID = 0;
    CorpRoles roles;

    [[nodiscard]] QUrl logoURL() const;
    [[nodiscard]] std::optional<QUrl> allianceLogoURL() const;

    friend bool operator==(const EVECorporation &a, const EVECorporation &b) { return a.id == b.id; }
    [[nodiscard]] static EVECorporation fromJson(const common::json::Json &json,
                                                 JsonDates dates = JsonDates::ReferenceSeconds,
                                                 const std::string &path = {});
};
[[nodiscard]] inline size_t qHash(const EVECorporation &c, size_t seed = 0) noexcept { return ::qHash(c.id, seed); }
[[nodiscard]] common::json::Json toJson(const EVECorporation &c, JsonDates dates = JsonDates::ReferenceSeconds);

// Equal only when every field is: a changed balance is a different value.
struct EVECorpWalletDivision
{
    qint64 division = 0;
    QString name;
    double balance = 0;

    friend bool operator==(const EVECorpWalletDivision &, const EVECorpWalletDivision &) = default;
    [[nodiscard]] static EVECorpWalletDivision fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] size_t qHash(const EVECorpWalletDivision &d, size_t seed = 0) noexcept;
[[nodiscard]] common::json::Json toJson(const EVECorpWalletDivision &d);

// Keeps the API's snake_case keys, in snapshots too.
struct EVECharacterAttributes
{
    qint64 charisma = 0;
    qint64 intelligence = 0;
    qint64 memory = 0;
    qint64 perception = 0;
    qint64 willpower = 0;
    std::optional<qint64> bonusRemaps;
    std::optional<QDateTime> lastRemapDate;
    std::optional<QDateTime> accruedRemapCooldownDate;

    // Attribute IDs 164 (charisma) to 168 (willpower); any other ID counts 0.
    [[nodiscard]] double spPerHour(qint64 primary, qint64 secondary) const;
    [[nodiscard]] static EVECharacterAttributes fromJson(const common::json::Json &json,
                                                         JsonDates dates = JsonDates::ReferenceSeconds,
                                                         const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVECharacterAttributes &a,
                                        JsonDates dates = JsonDates::ReferenceSeconds);

// Keeps the API's snake_case keys, in snapshots too.
struct EVECharacterFatigue
{
    std::optional<QDateTime> jumpFatigueExpireDate;
    std::optional<QDateTime> lastJumpDate;
    std::optional<QDateTime> lastUpdateDate;

    // "1d 2h", "1h 1m", "2m", "0m": time left at `now`, days drop the minutes.
    [[nodiscard]] QString remainingText(const QDateTime &now) const;
    [[nodiscard]] static EVECharacterFatigue fromJson(const common::json::Json &json,
                                                      JsonDates dates = JsonDates::ReferenceSeconds,
                                                      const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVECharacterFatigue &f, JsonDates dates = JsonDates::ReferenceSeconds);

struct EVEJumpCloneInfo
{
    qint64 id = 0;
    QString locationName;
    QString locationType;
    std::vector<qint64> implants;

    [[nodiscard]] static EVEJumpCloneInfo fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEJumpCloneInfo &clone);

// Wallet, ship, location and clones of a character, assembled by its loader.
struct EVECharacterInfo
{
    double walletBalance = 0;
    qint64 shipTypeID = 0;
    QString shipTypeName;
    QString shipPilotName;
    qint64 solarSystemID = 0;
    QString solarSystemName;
    QString regionName;
    std::optional<QString> locationName;
    std::optional<QDateTime> lastCloneJumpDate;
    std::vector<EVEJumpCloneInfo> jumpClones;

    [[nodiscard]] static EVECharacterInfo fromJson(const common::json::Json &json,
                                                   JsonDates dates = JsonDates::ReferenceSeconds,
                                                   const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVECharacterInfo &info, JsonDates dates = JsonDates::ReferenceSeconds);

// One wallet journal line; no JSON form (the application database holds them).
struct EVEWalletJournalEntry
{
    qint64 id = 0;
    QDateTime date;
    QString refType;
    std::optional<double> amount;
    std::optional<double> balance;
    QString description;
    std::optional<qint64> firstPartyID;
    std::optional<qint64> secondPartyID;
    std::optional<QString> reason;

    // "+1.23K ISK", "-2.50M ISK"; "-" when there is no amount.
    [[nodiscard]] QString formattedAmount() const;
};

// One market transaction; no JSON form. `typeName` is looked up, never stored.
struct EVEWalletTransaction
{
    qint64 id = 0;
    QDateTime date;
    qint64 typeID = 0;
    QString typeName;
    qint64 quantity = 0;
    double unitPrice = 0;
    bool isBuy = false;
    qint64 clientID = 0;
    qint64 locationID = 0;

    // The total in compact form, negative for a purchase: "-1.50M ISK".
    [[nodiscard]] QString formattedTotal() const;
    // "1,234.50 ISK" in the user's locale; no scaling, no sign added.
    [[nodiscard]] QString formattedUnitPrice() const;
};

// "+" or "-", the magnitude scaled to K, M or B (thresholds before rounding) with
// two fraction digits, then " ISK". Zero counts as positive.
[[nodiscard]] QString signedCompactISK(double value);

} // namespace records
