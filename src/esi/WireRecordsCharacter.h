/*
 * Declares the plain record structs for a character's bodies, each with a static fromJson that is
 * defined in WireRecordsCharacter.cpp. The decoders fill each struct by braced initialisation in
 * declared order. Reordering or inserting a member here without changing the matching fromJson
 * shifts every later value into the wrong field, or fails to compile when the kinds differ.
 * Default values only matter for default-constructed structs, because a decoded record throws on
 * any missing required key instead of keeping its default.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>

#include "esi/WireRecords.h"

// A character's own API bodies: public information, skills, queue, location, ship,
// clones, wallet lines and loyalty points. Dated members use the standard reading
// (whole seconds only); a present but unreadable optional date fails the record.
namespace esi {

struct ESICharacterPublic
{
    QString name;
    // Empty when the key is missing or null; a present value must be a whole-second date.
    std::optional<QDateTime> birthday;
    std::optional<double> security_status;
    std::optional<qint64> corporation_id;
    std::optional<qint64> alliance_id;

    [[nodiscard]] static ESICharacterPublic fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESISkill
{
    qint64 skill_id = 0;
    qint64 skillpoints_in_skill = 0;
    qint64 trained_skill_level = 0;
    qint64 active_skill_level = 0;

    [[nodiscard]] static ESISkill fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESISkillsResponse
{
    // Comes from a required array, so it may be empty but is never left undecoded.
    std::vector<ESISkill> skills;
    qint64 total_sp = 0;
    // Absent when the body omits it, which is not the same as a present zero.
    std::optional<qint64> unallocated_sp;

    [[nodiscard]] static ESISkillsResponse fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESISkillQueueItem
{
    qint64 queue_position = 0;
    qint64 skill_id = 0;
    qint64 finished_level = 0;
    // Each date is read on its own, so one may be present without the other.
    std::optional<QDateTime> start_date;
    std::optional<QDateTime> finish_date;
    std::optional<qint64> training_start_sp;
    std::optional<qint64> level_end_sp;
    std::optional<qint64> level_start_sp;

    [[nodiscard]] static ESISkillQueueItem fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESILocationRaw
{
    qint64 solar_system_id = 0;
    // Neither this nor structure_id depends on the other; a record may carry both or neither.
    std::optional<qint64> station_id;
    std::optional<qint64> structure_id;

    [[nodiscard]] static ESILocationRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIShipRaw
{
    qint64 ship_type_id = 0;
    qint64 ship_item_id = 0;
    QString ship_name;

    [[nodiscard]] static ESIShipRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIJumpCloneRaw
{
    qint64 jump_clone_id = 0;
    qint64 location_id = 0;
    QString location_type;
    // The integers of the required implants array, in body order.
    std::vector<qint64> implants;

    [[nodiscard]] static ESIJumpCloneRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIClonesRaw
{
    std::optional<QDateTime> last_clone_jump_date;
    // In body order. A required array, so it can be empty but a missing key throws.
    std::vector<ESIJumpCloneRaw> jump_clones;

    [[nodiscard]] static ESIClonesRaw fromJson(const wire::Json &json, const std::string &path = {});
};

// One wallet journal line of a character or of a corporation division.
struct ESIWalletJournalEntry
{
    qint64 id = 0;
    // Required and parsed with the whole-seconds reading, as is the transaction date.
    QDateTime date;
    QString ref_type;
    // Optional, as is balance: a line decodes without either.
    std::optional<double> amount;
    std::optional<double> balance;
    QString description;
    std::optional<qint64> first_party_id;
    std::optional<qint64> second_party_id;
    std::optional<QString> reason;
    std::optional<double> tax;
    std::optional<qint64> tax_receiver_id;
    std::optional<qint64> context_id;
    std::optional<QString> context_id_type;

    [[nodiscard]] static ESIWalletJournalEntry fromJson(const wire::Json &json, const std::string &path = {});
};

// One market transaction of a character or of a corporation division.
struct ESIWalletTransactionRaw
{
    qint64 transaction_id = 0;
    QDateTime date;
    qint64 type_id = 0;
    qint64 quantity = 0;
    double unit_price = 0;
    bool is_buy = false;
    qint64 client_id = 0;
    qint64 location_id = 0;
    // Absent when missing or null; false only when the body says false.
    std::optional<bool> is_personal;
    std::optional<qint64> journal_ref_id;

    [[nodiscard]] static ESIWalletTransactionRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESILoyaltyEntry
{
    qint64 corporation_id = 0;
    qint64 loyalty_points = 0;

    [[nodiscard]] static ESILoyaltyEntry fromJson(const wire::Json &json, const std::string &path = {});
};

} // namespace esi
