/*
 * Maps each accelerator grade to its stored spelling, its display name and its per-attribute
 * bonus, and maps spellings and bonuses back to grades. The reverse lookups scan
 * allAcceleratorTypes and compare against the forward functions, so each pair stays consistent
 * without a second table.
 */
#include "planning/Accelerators.h"

namespace planning {

QString rawValue(AcceleratorType type)
{
    switch (type) {
    case AcceleratorType::Basic:
        return QStringLiteral("basic");
    case AcceleratorType::Standard:
        return QStringLiteral("standard");
    case AcceleratorType::Advanced:
        return QStringLiteral("advanced");
    case AcceleratorType::Specialist:
        return QStringLiteral("specialist");
    case AcceleratorType::Expert:
        return QStringLiteral("expert");
    case AcceleratorType::Genius:
        return QStringLiteral("genius");
    }
    // Reached only for a value outside the six enumerators; the result is then an empty string.
    return {};
}

std::optional<AcceleratorType> acceleratorFromRaw(const QString &raw)
{
    for (const auto type : allAcceleratorTypes) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

QString gradeName(AcceleratorType type)
{
    switch (type) {
    case AcceleratorType::Basic:
        return QStringLiteral("Basic");
    case AcceleratorType::Standard:
        return QStringLiteral("Standard");
    case AcceleratorType::Advanced:
        return QStringLiteral("Advanced");
    case AcceleratorType::Specialist:
        return QStringLiteral("Specialist");
    case AcceleratorType::Expert:
        return QStringLiteral("Expert");
    case AcceleratorType::Genius:
        return QStringLiteral("Genius");
    }
    return {};
}

QString label(AcceleratorType type)
{
    // For example, Specialist gives "Specialist +8".
    return gradeName(type) + QStringLiteral(" +") + QString::number(bonus(type));
}

int bonus(AcceleratorType type)
{
    // The bonus comes from the enumerator's underlying value, not from its place in
    // allAcceleratorTypes. Basic (0) gives 2 and Genius (5) gives 12, so reordering the
    // enumerators changes every bonus.
    return 2 * (static_cast<int>(type) + 1);
}

std::optional<AcceleratorType> acceleratorFromBonus(qint64 value)
{
    for (const auto type : allAcceleratorTypes) {
        // An odd value or one outside 2..12, such as 7 or 14, matches no grade and gives nullopt.
        if (bonus(type) == value)
            return type;
    }
    return std::nullopt;
}

} // namespace planning
