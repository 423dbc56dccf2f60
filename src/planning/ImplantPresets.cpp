/*
 * Maps each implant preset to its stored spelling, its menu label and the bonus it assumes. The
 * enumerator's position is the bonus itself, so Plus3 is stored as "plus3", shown as "+3" and adds
 * 3 to every attribute.
 */
#include "planning/ImplantPresets.h"

namespace planning {

namespace {

// Position 0 is Current; the others add their position to every attribute.
qint64 position(ImplantPreset preset)
{
    return static_cast<qint64>(preset);
}

} // namespace

QString rawValue(ImplantPreset preset)
{
    if (preset == ImplantPreset::Current)
        return QStringLiteral("current");
    return QStringLiteral("plus%1").arg(position(preset));
}

std::optional<ImplantPreset> implantPresetFromRaw(const QString &raw)
{
    // Parses by rendering every preset and comparing the texts, so it always agrees with rawValue.
    for (const ImplantPreset preset : allImplantPresets) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
}

QString label(ImplantPreset preset)
{
    if (preset == ImplantPreset::Current)
        return QStringLiteral("Current");
    return QStringLiteral("+%1").arg(position(preset));
}

records::AttributeSet presetBonus(ImplantPreset preset, const records::AttributeSet &detected)
{
    if (preset == ImplantPreset::Current)
        return detected;
    return records::uniformAttributes(position(preset));
}

} // namespace planning
