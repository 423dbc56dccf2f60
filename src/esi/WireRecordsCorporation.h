#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>

#include "esi/WireRecords.h"

// Corporation bodies: the public record, character affiliations and roles, and a
// registered corporation's wallets and division names.
namespace esi {

// The full public record; "date_founded" uses the standard date reading (whole
// seconds only), so a fractional one fails the record.
struct ESICorporationDetail
{
    QString name;
    QString ticker;
    std::optional<qint64> alliance_id;
    std::optional<qint64> ceo_id;
    std::optional<qint64> member_count;
    std::optional<double> tax_rate;
    std::optional<QDateTime> date_founded;
    std::optional<qint64> home_station_id;
    std::optional<QString> description;

    [[nodiscard]] static ESICorporationDetail fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESIAffiliation
{
    qint64 character_id = 0;
    qint64 corporation_id = 0;
    std::optional<qint64> alliance_id;

    [[nodiscard]] static ESIAffiliation fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESICharacterRolesRaw
{
    std::optional<std::vector<QString>> roles;

    [[nodiscard]] static ESICharacterRolesRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESICorpWalletRaw
{
    qint64 division = 0;
    double balance = 0;

    [[nodiscard]] static ESICorpWalletRaw fromJson(const wire::Json &json, const std::string &path = {});
};

struct ESICorpDivisionsRaw
{
    struct Division
    {
        qint64 division = 0;
        std::optional<QString> name;

        [[nodiscard]] static Division fromJson(const wire::Json &json, const std::string &path = {});
    };

    std::optional<std::vector<Division>> wallet;
    std::optional<std::vector<Division>> hangar;

    [[nodiscard]] static ESICorpDivisionsRaw fromJson(const wire::Json &json, const std::string &path = {});
};

} // namespace esi
