#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "records/SkillRecords.h"
#include "staticdata/SDETables.h"
#include "views/overview/OverviewTint.h"

namespace views {

// What a character can do, read off its trained skills; shown as capsules under the
// name in the overview. The declaration order is the order the badges appear in.
enum class CapabilityBadge {
    JumpCapable,
    CapitalPilot,
    SupercarrierPilot,
    TitanPilot,
    RorqualPilot,
    JumpFreighterPilot,
    Miner,
    Cyno,
    Dictor,
    Hictor,
    PerfectReprocessing,
};

inline constexpr std::array<CapabilityBadge, 11> allCapabilityBadges = {
    CapabilityBadge::JumpCapable,        CapabilityBadge::CapitalPilot, CapabilityBadge::SupercarrierPilot,
    CapabilityBadge::TitanPilot,         CapabilityBadge::RorqualPilot, CapabilityBadge::JumpFreighterPilot,
    CapabilityBadge::Miner,              CapabilityBadge::Cyno,         CapabilityBadge::Dictor,
    CapabilityBadge::Hictor,             CapabilityBadge::PerfectReprocessing,
};

// The label the badge shows, which is also its stored spelling ("JF Pilot").
[[nodiscard]] QString capabilityLabel(CapabilityBadge badge);
// Exact, case-sensitive match of a label.
[[nodiscard]] std::optional<CapabilityBadge> capabilityFromRaw(const QString &raw);

// A theme symbol drawn at the caption-2 size, or one of the application's own images
// ("capital", "industrial", ...) fitted into a square of `size` points.
struct BadgeIcon
{
    bool isSymbol = true;
    QString name;
    double size = 0;
    friend bool operator==(const BadgeIcon &, const BadgeIcon &) = default;
};
[[nodiscard]] BadgeIcon capabilityIcon(CapabilityBadge badge);
[[nodiscard]] Tint capabilityTint(CapabilityBadge badge);

// Skills are matched by the static data's name for their type ID when it has one,
// else by their own name; of several skills with one name the highest level counts.
[[nodiscard]] std::vector<CapabilityBadge> capabilityBadges(const std::vector<records::EVESkill> &skills,
                                                            const QHash<qint64, staticdata::TypeInfo> &typeInfo);

} // namespace views
