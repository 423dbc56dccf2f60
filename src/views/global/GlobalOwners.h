#pragma once

#include <cstddef>
#include <vector>

#include <QColor>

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

// The owner at `position` in a list gets a hue a golden-ratio turn from the one before, so
// neighbours never look alike however many owners there are; the first one is red.
[[nodiscard]] QColor ownerColor(std::size_t position);

} // namespace global
