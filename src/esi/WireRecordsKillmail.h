#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "esi/WireRecords.h"

// Recent-killmail summaries and full killmails. "killmail_time" stays text.
namespace esi {

struct ESIKillmailSummaryRaw
{
    qint64 killmail_id = 0;
    QString killmail_hash;

    [[nodiscard]] static ESIKillmailSummaryRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIKillmailRaw
{
    struct Victim
    {
        // An item of the victim's ship; containers hold further items.
        struct Item
        {
            // Real containers nest two or three levels; anything far deeper is hostile
            // and fails the killmail instead of recursing without bound.
            static constexpr int MaxNesting = 32;

            qint64 flag = 0;
            qint64 item_type_id = 0;
            std::optional<qint64> quantity_destroyed;
            std::optional<qint64> quantity_dropped;
            qint64 singleton = 0; // an integer on the wire: true fails
            std::optional<std::vector<Item>> items;

            [[nodiscard]] static Item fromJson(const wire::Json &json, const std::string &path = {}, int depth = 1);
        };

        std::optional<qint64> alliance_id;
        std::optional<qint64> character_id;
        std::optional<qint64> corporation_id;
        std::optional<qint64> faction_id;
        qint64 damage_taken = 0;
        std::optional<std::vector<Item>> items;
        qint64 ship_type_id = 0;

        [[nodiscard]] static Victim fromJson(const wire::Json &json, const std::string &path = {});
    };

    struct Attacker
    {
        std::optional<qint64> alliance_id;
        std::optional<qint64> character_id;
        std::optional<qint64> corporation_id;
        std::optional<qint64> faction_id;
        qint64 damage_done = 0;
        bool final_blow = false;
        double security_status = 0;
        std::optional<qint64> ship_type_id;
        std::optional<qint64> weapon_type_id;

        [[nodiscard]] static Attacker fromJson(const wire::Json &json, const std::string &path = {});
    };

    qint64 killmail_id = 0;
    QString killmail_time;
    qint64 solar_system_id = 0;
    Victim victim;
    std::vector<Attacker> attackers;

    [[nodiscard]] static ESIKillmailRaw fromJson(const wire::Json &json, const std::string &path = {});
};

} // namespace esi
