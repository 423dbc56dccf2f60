#pragma once

#include <optional>
#include <string>

#include <QString>

#include "records/RecordJson.h"

namespace records {

// One item a character or corporation owns: a stack, a ship, a container or a
// fitted module. Identified by `id`; no equality of its own.
struct EVEAsset
{
    qint64 id = 0;
    qint64 typeID = 0;
    QString typeName;
    qint64 quantity = 0;
    // The station, structure or system where the item (or its outermost holder) stands.
    QString locationName;
    QString regionName;
    QString locationFlag;
    QString locationType;
    bool isSingleton = false;
    // Blueprints only: true for a copy, false for an original.
    std::optional<bool> isBlueprintCopy;
    std::optional<qint64> parentItemID;
    std::optional<QString> customName;
    // The station or structure whose name `locationName` holds, so a later load can
    // keep that name while the place's lookup fails for a passing reason. Absent when
    // the item stands elsewhere (in space, in asset safety), when its place had no
    // name, and in records stored before the ID was kept.
    std::optional<qint64> locationID;

    // The flag as players know it: "Drone Bay", "High Slot"; unknown flags unchanged.
    [[nodiscard]] QString locationFlagDisplayName() const;
    // Contents order: fitted modules by slot, then bays and holds, containers, hangar,
    // deliveries, and 99 for anything else.
    [[nodiscard]] int locationFlagSortOrder() const;
    // "1" for an assembled item whatever its quantity, else the grouped count.
    [[nodiscard]] QString quantityText() const;

    [[nodiscard]] static EVEAsset fromJson(const common::json::Json &json, const std::string &path = {});
};
[[nodiscard]] common::json::Json toJson(const EVEAsset &asset);

} // namespace records
