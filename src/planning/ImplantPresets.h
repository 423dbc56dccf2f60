#pragma once

#include <array>
#include <optional>

#include <QString>

#include "records/PlanRecords.h"

namespace planning {

// Which implants the plan editor assumes: the character's own, or a uniform set of
// +1 to +5 on every attribute whatever the character wears.
enum class ImplantPreset {
    Current,
    Plus1,
    Plus2,
    Plus3,
    Plus4,
    Plus5,
};

inline constexpr std::array<ImplantPreset, 6> allImplantPresets = {
    ImplantPreset::Current, ImplantPreset::Plus1, ImplantPreset::Plus2,
    ImplantPreset::Plus3,   ImplantPreset::Plus4, ImplantPreset::Plus5,
};

// "current", "plus1" .. "plus5".
[[nodiscard]] QString rawValue(ImplantPreset preset);
// Exact, case-sensitive match of the stored spelling.
[[nodiscard]] std::optional<ImplantPreset> implantPresetFromRaw(const QString &raw);
// "Current", "+1" .. "+5": the menu text.
[[nodiscard]] QString label(ImplantPreset preset);
// `detected` unchanged for Current; otherwise 1 to 5 on each attribute.
[[nodiscard]] records::AttributeSet presetBonus(ImplantPreset preset, const records::AttributeSet &detected);

} // namespace planning
