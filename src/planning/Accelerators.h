#pragma once

#include <array>
#include <optional>

#include <QString>

namespace planning {

// The six grades of attribute accelerator (a temporary booster that adds one and
// the same bonus to all five attributes). The bonus of a grade is twice its
// position counted from 1, so the order of `allAcceleratorTypes` matters.
enum class AcceleratorType {
    Basic,
    Standard,
    Advanced,
    Specialist,
    Expert,
    Genius,
};

inline constexpr std::array<AcceleratorType, 6> allAcceleratorTypes = {
    AcceleratorType::Basic,      AcceleratorType::Standard, AcceleratorType::Advanced,
    AcceleratorType::Specialist, AcceleratorType::Expert,   AcceleratorType::Genius,
};

// "basic" .. "genius": the stored spelling.
[[nodiscard]] QString rawValue(AcceleratorType type);
// Exact, case-sensitive match of the stored spelling.
[[nodiscard]] std::optional<AcceleratorType> acceleratorFromRaw(const QString &raw);
// "Basic +2" .. "Genius +12": the menu text.
[[nodiscard]] QString label(AcceleratorType type);
// "Basic" .. "Genius": the grade's name alone.
[[nodiscard]] QString gradeName(AcceleratorType type);
// 2, 4, 6, 8, 10 or 12 on each attribute.
[[nodiscard]] int bonus(AcceleratorType type);
// The grade whose bonus is exactly `bonus`; nothing for any other value.
[[nodiscard]] std::optional<AcceleratorType> acceleratorFromBonus(qint64 bonus);

} // namespace planning
