/*
 * Builds the owners, assets and type table that the global assets tests hand to GlobalAssetsModel,
 * and reads the model's positions and sections back as plain lists. Item holds defaults (Jita in
 * The Forge, quantity 1, the Hangar flag) so that a case names only the fields it tests. asset
 * copies one Item into an EVEAsset, and assets does the same for a whole list, keeping its order.
 * The readers look each position up through model.item, so the positions they are given come from
 * the model's own sections or search results.
 */
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "records/AssetRecords.h"
#include "records/CharacterRecords.h"
#include "views/global/GlobalAssetsModel.h"

// Small builders for the global assets tests: owners, items and the static data's
// group names the container and search rules read.
namespace globaltest {

inline records::EVECharacter character(qint64 id, const char *name)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

inline records::EVECorporation corporation(qint64 id, const char *name)
{
    records::EVECorporation c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

// A null customName leaves the asset without a custom name, and a nullopt parent or copy leaves
// those fields empty, so a default Item lies at its station with no blueprint status.
struct Item
{
    qint64 id = 0;
    qint64 typeID = 0;
    const char *typeName = "";
    const char *location = "Jita";
    const char *region = "The Forge";
    qint64 quantity = 1;
    std::optional<qint64> parent = std::nullopt;
    const char *customName = nullptr;
    std::optional<bool> copy = std::nullopt;
    const char *flag = "Hangar";
};

inline records::EVEAsset asset(const Item &item)
{
    records::EVEAsset a;
    a.id = item.id;
    a.typeID = item.typeID;
    a.typeName = QString::fromUtf8(item.typeName);
    a.quantity = item.quantity;
    a.locationName = QString::fromUtf8(item.location);
    a.regionName = QString::fromUtf8(item.region);
    a.locationFlag = QString::fromUtf8(item.flag);
    a.parentItemID = item.parent;
    if (item.customName)
        a.customName = QString::fromUtf8(item.customName);
    a.isBlueprintCopy = item.copy;
    return a;
}

inline std::vector<records::EVEAsset> assets(std::initializer_list<Item> items)
{
    std::vector<records::EVEAsset> list;
    for (const Item &item : items)
        list.push_back(asset(item));
    return list;
}

// Type IDs of the tests and their groups.
enum Types : qint64 { CargoContainer = 100, Raven = 200, Corpse = 300, Tritanium = 400, Pyerite = 401 };

// Tritanium and Pyerite share the Mineral group, while Cargo Container is its own group; types 27
// and 999, which some tests use, have no entry here.
inline global::TypeInfos typeInfos()
{
    return {{CargoContainer, {QStringLiteral("Cargo Container"), QStringLiteral("Cargo Container")}},
            {Raven, {QStringLiteral("Raven"), QStringLiteral("Battleship")}},
            {Corpse, {QStringLiteral("Frozen Corpse"), QStringLiteral("Corpse")}},
            {Tritanium, {QStringLiteral("Tritanium"), QStringLiteral("Mineral")}},
            {Pyerite, {QStringLiteral("Pyerite"), QStringLiteral("Mineral")}}};
}

// The type names of the items at `positions`.
inline std::vector<QString> typeNames(const global::GlobalAssetsModel &model, const std::vector<int> &positions)
{
    std::vector<QString> names;
    for (const int position : positions)
        names.push_back(model.item(position).asset.typeName);
    return names;
}

inline std::vector<qint64> itemIDs(const global::GlobalAssetsModel &model, const std::vector<int> &positions)
{
    std::vector<qint64> ids;
    for (const int position : positions)
        ids.push_back(model.item(position).asset.id);
    return ids;
}

// Keys come in the model's section order, which the tests compare as lists of location names.
inline std::vector<QString> sectionKeys(const global::GlobalAssetsModel &model)
{
    std::vector<QString> keys;
    for (const auto &section : model.sections())
        keys.push_back(section.key);
    return keys;
}

} // namespace globaltest
