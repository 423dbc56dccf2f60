#pragma once

#include <array>
#include <optional>

#include <QString>

namespace platform {
class Settings;
}

namespace records {

// The order of the character rows in the main window's sidebar. The settings keep the
// raw value under `CharacterSortOrderKey`; the settings window writes it, the list
// only reads it.
enum class CharacterSortOrder {
    Alphabetical,
    HighestSP,
    HighestWallet,
};

inline constexpr const char *CharacterSortOrderKey = "characterSortOrder";
inline constexpr std::array<CharacterSortOrder, 3> AllCharacterSortOrders{
    CharacterSortOrder::Alphabetical, CharacterSortOrder::HighestSP, CharacterSortOrder::HighestWallet};

// "alphabetical", "highestSP", "highestWallet".
[[nodiscard]] QString rawValue(CharacterSortOrder order);
// The title shown in the settings window.
[[nodiscard]] QString title(CharacterSortOrder order);
// Exactly the three raw values, letter case significant; nothing for any other text.
[[nodiscard]] std::optional<CharacterSortOrder> characterSortOrderFromRaw(const QString &raw);
// Any stored text that is not a raw value (and a missing key) reads as alphabetical;
// the stored text itself is left alone.
[[nodiscard]] CharacterSortOrder effectiveCharacterSortOrder(const QString &raw);
[[nodiscard]] CharacterSortOrder storedCharacterSortOrder(const platform::Settings &settings);
void storeCharacterSortOrder(platform::Settings &settings, CharacterSortOrder order);

} // namespace records
