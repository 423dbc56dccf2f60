/*
 * Turns a character's trained skills into capability badges, and gives each badge its label, icon
 * and tint. capabilityBadges first folds the skills into one table from skill name to highest
 * trained level, then tests fixed level thresholds against that table. Badges are appended in the
 * enum's declaration order, so the result is already in display order. capabilityFromRaw reverses
 * capabilityLabel by trying every badge in turn, so each label must stay distinct. Label, icon and
 * tint are three independent switches over the same enum.
 */
#include "views/kit/BadgeCapability.h"

#include <algorithm>
#include <initializer_list>

namespace views {

namespace {

using Levels = QHash<QString, qint64>;

// A name missing from the table reads as level 0, so a skill that is not listed fails every
// threshold of 1 or more.
qint64 levelOf(const Levels &levels, const char *name)
{
    return levels.value(QString::fromLatin1(name), 0);
}

// True as soon as one listed skill reaches `level`; an empty list gives false.
bool anyAt(const Levels &levels, std::initializer_list<const char *> names, qint64 level)
{
    return std::ranges::any_of(names, [&](const char *name) { return levelOf(levels, name) >= level; });
}

// The per-race variants of one hull skill, tested with anyAt, so training any single one of them
// is enough.
const std::initializer_list<const char *> Dreadnoughts = {"Amarr Dreadnought", "Caldari Dreadnought",
                                                          "Gallente Dreadnought", "Minmatar Dreadnought",
                                                          "Precursor Dreadnought"};
const std::initializer_list<const char *> Carriers = {"Amarr Carrier", "Caldari Carrier", "Gallente Carrier",
                                                      "Minmatar Carrier"};
const std::initializer_list<const char *> Titans = {"Amarr Titan", "Caldari Titan", "Gallente Titan",
                                                    "Minmatar Titan"};
const std::initializer_list<const char *> Freighters = {"Amarr Freighter", "Caldari Freighter",
                                                        "Gallente Freighter", "Minmatar Freighter"};
const std::initializer_list<const char *> Destroyers = {"Amarr Destroyer", "Caldari Destroyer",
                                                        "Gallente Destroyer", "Minmatar Destroyer"};
const std::initializer_list<const char *> Cruisers = {"Amarr Cruiser", "Caldari Cruiser", "Gallente Cruiser",
                                                      "Minmatar Cruiser"};
// Used with all_of rather than anyAt: all twelve skills must reach level 5 before
// PerfectReprocessing is earned.
const std::initializer_list<const char *> OreProcessing = {
    "Abyssal Ore Processing",         "Coherent Ore Processing",     "Common Moon Ore Processing",
    "Complex Ore Processing",         "Exceptional Moon Ore Processing", "Ice Processing",
    "Mercoxit Ore Processing",        "Rare Moon Ore Processing",    "Simple Ore Processing",
    "Ubiquitous Moon Ore Processing", "Uncommon Moon Ore Processing", "Variegated Ore Processing"};

} // namespace

// There is no default case, so each enum value needs its own case; a value outside the enum falls
// through to the empty string below.
QString capabilityLabel(CapabilityBadge badge)
{
    switch (badge) {
    case CapabilityBadge::JumpCapable:
        return QStringLiteral("Jump Capable");
    case CapabilityBadge::CapitalPilot:
        return QStringLiteral("Capital Pilot");
    case CapabilityBadge::SupercarrierPilot:
        return QStringLiteral("Supercarrier Pilot");
    case CapabilityBadge::TitanPilot:
        return QStringLiteral("Titan Pilot");
    case CapabilityBadge::RorqualPilot:
        return QStringLiteral("Rorqual Pilot");
    case CapabilityBadge::JumpFreighterPilot:
        // This text is also the stored spelling, so changing it means stored "JF Pilot" values no
        // longer parse in capabilityFromRaw.
        return QStringLiteral("JF Pilot");
    case CapabilityBadge::Miner:
        return QStringLiteral("Miner");
    case CapabilityBadge::Cyno:
        return QStringLiteral("Cyno");
    case CapabilityBadge::Dictor:
        return QStringLiteral("Dictor");
    case CapabilityBadge::Hictor:
        return QStringLiteral("Hictor");
    case CapabilityBadge::PerfectReprocessing:
        return QStringLiteral("Perfect Reprocessing");
    }
    return {};
}

// A linear scan over the eleven badges with an exact, case-sensitive compare. For example "jf
// pilot" or "Jump Freighter Pilot" gives nullopt, and so does an empty string, because no label is
// empty.
std::optional<CapabilityBadge> capabilityFromRaw(const QString &raw)
{
    for (const auto badge : allCapabilityBadges) {
        if (capabilityLabel(badge) == raw)
            return badge;
    }
    return std::nullopt;
}

// When isSymbol is true, name is a theme symbol and size stays 0, because capabilityBadgeView
// sizes it from the font. Otherwise name is an application image and size is its side in points.
// Rorqual and jump freighter badges share one image and differ only in tint.
BadgeIcon capabilityIcon(CapabilityBadge badge)
{
    switch (badge) {
    case CapabilityBadge::JumpCapable:
        return {true, QStringLiteral("arrow.trianglehead.swap"), 0};
    case CapabilityBadge::CapitalPilot:
        return {false, QStringLiteral("capital"), 12};
    case CapabilityBadge::SupercarrierPilot:
        return {false, QStringLiteral("supercarrier"), 13};
    case CapabilityBadge::TitanPilot:
        return {false, QStringLiteral("titan"), 13};
    case CapabilityBadge::RorqualPilot:
    case CapabilityBadge::JumpFreighterPilot:
        return {false, QStringLiteral("industrial"), 13};
    case CapabilityBadge::Miner:
        return {false, QStringLiteral("indy"), 13};
    case CapabilityBadge::Cyno:
        return {false, QStringLiteral("cyno"), 13};
    case CapabilityBadge::Dictor:
        return {true, QStringLiteral("circle.dashed"), 0};
    case CapabilityBadge::Hictor:
        return {true, QStringLiteral("circle"), 0};
    case CapabilityBadge::PerfectReprocessing:
        return {true, QStringLiteral("arrow.trianglehead.2.clockwise"), 0};
    }
    return {};
}

// Each badge gets a named colour or an explicit RGB triple in the 0 to 1 range.
Tint capabilityTint(CapabilityBadge badge)
{
    switch (badge) {
    case CapabilityBadge::JumpCapable:
        return Tint::of(NamedColour::Blue);
    case CapabilityBadge::CapitalPilot:
        return Tint::of(NamedColour::Purple);
    case CapabilityBadge::SupercarrierPilot:
        return Tint::of(NamedColour::Orange);
    case CapabilityBadge::TitanPilot:
        return Tint::of(NamedColour::Red);
    case CapabilityBadge::RorqualPilot:
        return Tint::rgb(0.85, 0.65, 0.20);
    case CapabilityBadge::JumpFreighterPilot:
        return Tint::of(NamedColour::Teal);
    case CapabilityBadge::Miner:
        return Tint::of(NamedColour::Green);
    case CapabilityBadge::Cyno:
        return Tint::rgb(0.78, 0.55, 0.0);
    case CapabilityBadge::Dictor:
        return Tint::of(NamedColour::Cyan);
    case CapabilityBadge::Hictor:
        return Tint::of(NamedColour::Indigo);
    case CapabilityBadge::PerfectReprocessing:
        return Tint::rgb(0.30, 0.78, 0.85);
    }
    return {};
}

// Two passes: the skills are reduced to a name-to-level table, then each badge's rule is evaluated
// once against it.
std::vector<CapabilityBadge> capabilityBadges(const std::vector<records::EVESkill> &skills,
                                              const QHash<qint64, staticdata::TypeInfo> &typeInfo)
{
    Levels levels;
    for (const auto &skill : skills) {
        // The static data's name for the type ID wins over the skill's own name, which is used
        // only when the ID is unknown.
        const auto known = typeInfo.constFind(skill.id);
        const QString name = known != typeInfo.cend() ? known->name : skill.name;
        // Nameless skills are skipped, so they never make an entry in the table.
        if (name.isEmpty())
            continue;
        // operator[] inserts 0 for a new name, and the max keeps the highest of duplicates. For
        // example, levels 3 and then 5 under one name store 5; 5 and then 3 also store 5.
        qint64 &level = levels[name];
        level = std::max(level, skill.trainedLevel);
    }

    // Computed once, because JumpCapable and CapitalPilot both test it.
    const qint64 jdc = levelOf(levels, "Jump Drive Calibration");
    const bool anyCruiser5 = anyAt(levels, Cruisers, 5);
    const bool allOre5 = std::ranges::all_of(OreProcessing, [&](const char *n) { return levelOf(levels, n) >= 5; });

    std::vector<CapabilityBadge> badges;
    // Appends only when the condition holds. The calls below follow the enum's order, so the
    // vector comes out sorted for display with no sort step.
    const auto earn = [&](bool condition, CapabilityBadge badge) {
        if (condition)
            badges.push_back(badge);
    };
    earn(jdc >= 5, CapabilityBadge::JumpCapable);
    // Needs Jump Drive Calibration at 5 plus any dreadnought, carrier or titan skill at 1. With
    // calibration 5 and Gallente Carrier 1, both JumpCapable and CapitalPilot are earned; with
    // calibration 4, neither is.
    earn(jdc >= 5 && (anyAt(levels, Dreadnoughts, 1) || anyAt(levels, Carriers, 1) || anyAt(levels, Titans, 1)),
         CapabilityBadge::CapitalPilot);
    // Unlike CapitalPilot, this needs no Jump Drive Calibration: any carrier skill at 1 plus Burst
    // Projector Operation at 1 is enough.
    earn(anyAt(levels, Carriers, 1) && levelOf(levels, "Burst Projector Operation") >= 1,
         CapabilityBadge::SupercarrierPilot);
    earn(anyAt(levels, Titans, 1), CapabilityBadge::TitanPilot);
    earn(levelOf(levels, "Capital Industrial Ships") >= 1, CapabilityBadge::RorqualPilot);
    // Jump Freighters at 1 alone is not enough; at least one racial freighter skill must also be
    // at 4.
    earn(levelOf(levels, "Jump Freighters") >= 1 && anyAt(levels, Freighters, 4), CapabilityBadge::JumpFreighterPilot);
    earn(levelOf(levels, "Mining Barge") >= 5 && levelOf(levels, "Exhumers") >= 1, CapabilityBadge::Miner);
    // All three thresholds must hold, and the cruiser test accepts any race at 5.
    earn(levelOf(levels, "Cynosural Field Theory") >= 3 && levelOf(levels, "Recon Ships") >= 4 && anyCruiser5,
         CapabilityBadge::Cyno);
    earn(levelOf(levels, "Interdictors") >= 1 && anyAt(levels, Destroyers, 5), CapabilityBadge::Dictor);
    // Shares anyCruiser5 with the Cyno rule, so one cruiser skill at 5 serves both badges.
    earn(levelOf(levels, "Heavy Interdiction Cruisers") >= 1 && anyCruiser5, CapabilityBadge::Hictor);
    earn(allOre5, CapabilityBadge::PerfectReprocessing);
    return badges;
}

} // namespace views
