#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>

#include "records/RecordJson.h"

namespace records {

// A full killmail with every name resolved beside its ID, so a stored one shows
// without further lookups. The JSON keys are a stored format (database payloads);
// "killTime" takes the date form of whoever stores it.
struct EVEKillmail
{
    // The victim, or the pilot side of one attacker; only the ship is always known.
    struct Participant
    {
        std::optional<qint64> characterID;
        std::optional<QString> characterName;
        std::optional<qint64> corporationID;
        std::optional<QString> corporationName;
        std::optional<QString> corporationTicker;
        std::optional<qint64> allianceID;
        std::optional<QString> allianceName;
        std::optional<QString> allianceTicker;
        std::optional<qint64> factionID;
        std::optional<QString> factionName;
        qint64 shipTypeID = 0;
        QString shipTypeName;

        [[nodiscard]] static Participant fromJson(const common::json::Json &json, const std::string &path = {});
    };

    struct Attacker
    {
        Participant participant;
        qint64 damageDone = 0;
        bool isFinalBlow = false;
        std::optional<qint64> weaponTypeID;
        std::optional<QString> weaponTypeName;
        double securityStatus = 0; // the attacker's own

        [[nodiscard]] static Attacker fromJson(const common::json::Json &json, const std::string &path = {});
    };

    struct Item
    {
        // Fitting sections of the detail sheet; the raw values are fixed.
        enum class Slot {
            HighSlot = 0,
            MediumSlot,
            LowSlot,
            RigSlot,
            SubSystem,
            DroneBay,
            FighterBay,
            Cargo,
            Implant,
            Other,
        };
        static constexpr std::array<Slot, 10> allSlots{Slot::HighSlot, Slot::MediumSlot, Slot::LowSlot,
                                                       Slot::RigSlot,  Slot::SubSystem,  Slot::DroneBay,
                                                       Slot::FighterBay, Slot::Cargo,    Slot::Implant,
                                                       Slot::Other};
        [[nodiscard]] static std::optional<Slot> slotFromRawValue(qint64 rawValue);
        [[nodiscard]] static QString slotTitle(Slot slot);
        // A symbol name of the system symbol set the views map to their icons.
        [[nodiscard]] static QString slotIcon(Slot slot);
        // The section of the game's location flag; every flag has exactly one, and
        // flags the sheet does not group (hangars, 0, negatives) are Other.
        [[nodiscard]] static Slot slotForFlag(qint64 flag);

        qint64 typeID = 0;
        QString typeName;
        qint64 flag = 0; // the game's location flag inside the destroyed ship
        qint64 quantityDropped = 0;
        qint64 quantityDestroyed = 0;
        bool singleton = false;

        [[nodiscard]] Slot slot() const { return slotForFlag(flag); }
        [[nodiscard]] static Item fromJson(const common::json::Json &json, const std::string &path = {});
    };

    qint64 id = 0;
    QString hash;
    QDateTime killTime;
    qint64 solarSystemID = 0;
    QString solarSystemName;
    QString regionName;
    double securityStatus = 0; // of the solar system
    Participant victim;
    std::vector<Attacker> attackers;
    std::vector<Item> items;
    qint64 totalDamage = 0;
    bool isLoss = false; // a loss of the character it was loaded for
    double estimatedValueISK = 0;

    // The API's public address of this killmail: "/killmails/<id>/<hash>/" on the
    // API host, with no version segment.
    [[nodiscard]] QString esiLink() const;

    [[nodiscard]] static EVEKillmail fromJson(const common::json::Json &json,
                                              JsonDates dates = JsonDates::ReferenceSeconds,
                                              const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEKillmail::Participant &p);
[[nodiscard]] common::json::Json toJson(const EVEKillmail::Attacker &a);
[[nodiscard]] common::json::Json toJson(const EVEKillmail::Item &item);
[[nodiscard]] common::json::Json toJson(const EVEKillmail &k, JsonDates dates = JsonDates::ReferenceSeconds);

// A killmail known only by ID and hash (from the killboard), waiting to be fetched
// in full; it shares its ID with the full killmail that replaces it.
struct EVEKillmailStub
{
    qint64 killmailID = 0;
    QString hash;
    bool isLoss = false;
    std::optional<double> value; // the killboard's total value in ISK

    [[nodiscard]] qint64 id() const { return killmailID; }
    [[nodiscard]] static EVEKillmailStub fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEKillmailStub &stub);

} // namespace records
