#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <QColor>

#include <QCoro/QCoroTask>

#include "records/CharacterRecords.h"

namespace app {
class AppState;
}

namespace global {

// A corporation standing in the owner lists next to the characters: its id and name, its
// alliance, and nothing a character alone has.
[[nodiscard]] records::EVECharacter corporationOwnerEntry(const records::EVECorporation &corporation);

// The corporations the player counts in the global statistics, as owner entries, in the
// order the corporations are stored.
[[nodiscard]] std::vector<records::EVECharacter> includedCorporationsAsCharacters(const app::AppState &state);

// Characters first, then the included corporations.
[[nodiscard]] std::vector<records::EVECharacter> charactersAndIncludedCorporations(const app::AppState &state);

// Whether rows tagged with `a` show the same owner as rows tagged with `b`: what a tab
// that keeps each owner's rows across changes compares before reusing them.
[[nodiscard]] bool sameOwnerShown(const records::EVECharacter &a, const records::EVECharacter &b);

// One owner's load of one data kind, such as &app::AppState::loadAssets.
using OwnerLoad = std::function<QCoro::Task<>(app::AppState &, records::EVECharacter)>;

// The loads of `owners`, side by side, started before this returns. It holds nothing
// of the tab that starts it, which may be gone before the loads end.
[[nodiscard]] QCoro::Task<> loadOwners(app::AppState &state, std::vector<records::EVECharacter> owners, OwnerLoad load);

// The owner at `position` in a list gets a hue a golden-ratio turn from the one before, so
// neighbours never look alike however many owners there are; the first one is red.
[[nodiscard]] QColor ownerColor(std::size_t position);

} // namespace global
