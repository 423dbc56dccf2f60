/*
 * Owner helpers the global tabs share. Corporations are recast as character-shaped owner entries,
 * so one owner list holds both kinds. One load per owner is combined into a single task through
 * awaitAll. Each list position gets a fixed colour, and sameOwnerShown lets a tab decide whether
 * rows built for an owner still hold after a change.
 */
#include "views/global/GlobalOwners.h"

#include <cmath>

#include "app/AppState.h"
#include "common/AwaitAll.h"

namespace global {

bool sameOwnerShown(const records::EVECharacter &a, const records::EVECharacter &b)
{
    // Only the fields an owner's rows display are compared; any other field may differ and the
    // owner still counts as the same.
    return a.id == b.id && a.name == b.name && a.isCorporation == b.isCorporation && a.allianceID == b.allianceID
        && a.allianceName == b.allianceName && a.corporationID == b.corporationID && a.corporationName == b.corporationName;
}

records::EVECharacter corporationOwnerEntry(const records::EVECorporation &corporation)
{
    // Starts from a default entry, so the corporation fields a character would carry keep their
    // defaults.
    records::EVECharacter owner;
    owner.id = corporation.id;
    owner.name = corporation.name;
    owner.allianceID = corporation.allianceID;
    owner.allianceName = corporation.allianceName;
    owner.isCorporation = true;
    return owner;
}

std::vector<records::EVECharacter> includedCorporationsAsCharacters(const app::AppState &state)
{
    std::vector<records::EVECharacter> owners;
    for (const records::EVECorporation &corporation : state.includedGlobalCorporations())
        owners.push_back(corporationOwnerEntry(corporation));
    return owners;
}

std::vector<records::EVECharacter> charactersAndIncludedCorporations(const app::AppState &state)
{
    // Characters are copied first, so they keep their positions and the corporations follow after
    // them.
    std::vector<records::EVECharacter> owners = state.characters.get();
    for (records::EVECharacter &corporation : includedCorporationsAsCharacters(state))
        owners.push_back(std::move(corporation));
    return owners;
}

QCoro::Task<> loadOwners(app::AppState &state, std::vector<records::EVECharacter> owners, OwnerLoad load)
{
    std::vector<QCoro::Task<>> children;
    children.reserve(owners.size());
    // Each owner is moved into its own load, which is why the vector is taken by value.
    for (records::EVECharacter &owner : owners)
        children.push_back(load(state, std::move(owner)));
    auto all = common::awaitAll(std::move(children));
    // The combined task is awaited, so the returned task ends only when that task does.
    co_await std::move(all);
}

QColor ownerColor(std::size_t position)
{
    constexpr double goldenTurn = 0.6180339887498949;
    const double turns = static_cast<double>(position) * goldenTurn;
    // The hue is the fractional part of position × 0.618: position 0 gives 0, 1 gives 0.618, 2
    // gives 1.236 → 0.236. Saturation and value stay fixed for every owner.
    return QColor::fromHsvF(static_cast<float>(turns - std::floor(turns)), 0.65f, 0.88f);
}

} // namespace global
