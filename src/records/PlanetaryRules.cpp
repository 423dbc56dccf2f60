/*
 * Derives the values that colony rows, the colony sheet and pin rows display: extraction progress
 * and status, cycle position, fill colours and percentages, short pin labels, and pins grouped
 * into sheet sections. The functions hold no state apart from two function-local static tables
 * built on first use. Each time-dependent function compares against the `now` its caller passes.
 * Two helpers are shared. secondsBetween measures time with millisecond precision. truncated
 * guards every conversion from double to qint64, so NaN, infinity or an out-of-range value gives
 * nothing instead of undefined behaviour.
 */
#include "records/PlanetaryRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QHash>

#include "common/NumberText.h"
#include "records/SkillTexts.h"

namespace records {

namespace {

using Category = EVEPlanetPin::Category;

// Seconds from `from` to `to` with their millisecond parts.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    // The result is negative when `to` precedes `from`: 1.5 s earlier gives -1.5.
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

// A double's integer part, when it has one that fits 64 bits.
std::optional<qint64> truncated(double value)
{
    // 2^63 is exactly representable; everything below it truncates into range.
    constexpr double limit = 9223372036854775808.0;
    // The value -2^63 itself passes, while anything at or above 2^63 fails. Examples: 87.9 gives
    // 87, -0.5 gives 0, 1e19 gives nothing.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(value));
}

} // namespace

double extractionProgress(const EVEPlanetaryColony &colony, const QDateTime &now)
{
    if (!colony.extractorInstallDate || !colony.nextExtractorExpiry)
        return 0;
    const double total = secondsBetween(*colony.extractorInstallDate, *colony.nextExtractorExpiry);
    // An expiry at or before the install date would divide by zero or go negative, so the window
    // counts as fully elapsed.
    if (total <= 0)
        return 1;
    // Example: installed 00:00, expiring 10:00, now 02:30 gives 9000 / 36000 = 0.25. A `now`
    // before installation clamps to 0, and one after expiry clamps to 1.
    return std::clamp(secondsBetween(*colony.extractorInstallDate, now) / total, 0.0, 1.0);
}

QString colonyStatusText(const EVEPlanetaryColony &colony, const QDateTime &now)
{
    if (!colony.nextExtractorExpiry)
        return QStringLiteral("Idle");
    // At exactly the expiry the colony already requires attention, matching the `now < expiry`
    // test in colonyState.
    if (now >= *colony.nextExtractorExpiry)
        return QStringLiteral("Requires Attention");
    return formatDuration(secondsBetween(now, *colony.nextExtractorExpiry));
}

ColonyState colonyState(const EVEPlanetaryColony &colony, const QDateTime &now)
{
    if (!colony.nextExtractorExpiry)
        return ColonyState::Idle;
    return now < *colony.nextExtractorExpiry ? ColonyState::Extracting : ColonyState::RequiresAttention;
}

QString planetTypeIcon(const QString &planetType)
{
    static const QHash<QString, QString> symbols{
        {QStringLiteral("temperate"), QStringLiteral("globe.europe.africa.fill")},
        {QStringLiteral("barren"), QStringLiteral("globe")},
        {QStringLiteral("ice"), QStringLiteral("snowflake")},
        {QStringLiteral("lava"), QStringLiteral("flame.fill")},
        {QStringLiteral("gas"), QStringLiteral("cloud.fill")},
        {QStringLiteral("storm"), QStringLiteral("cloud.bolt.fill")},
        {QStringLiteral("oceanic"), QStringLiteral("drop.fill")},
        {QStringLiteral("plasma"), QStringLiteral("bolt.fill")},
    };
    // The lookup is exact and case-sensitive. An unknown type falls back to "globe", the same
    // symbol as barren.
    return symbols.value(planetType, QStringLiteral("globe"));
}

QString planetTypeText(const QString &planetType)
{
    if (planetType.isEmpty())
        return planetType;
    // The full upper-case mapping can turn one character into several ("ß" -> "SS").
    const qsizetype first = planetType.at(0).isHighSurrogate() && planetType.size() > 1 ? 2 : 1;
    return planetType.left(first).toUpper() + planetType.mid(first);
}

QString pinShortID(qint64 pinID)
{
    // Negative IDs read as their two's-complement pattern, like any other bits.
    QString hex = QString::number(static_cast<quint64>(pinID), 16).toUpper().right(5);
    hex = hex.rightJustified(5, QLatin1Char('0'));
    return hex.left(2) + QLatin1Char('-') + hex.mid(2);
}

std::optional<std::pair<qint64, qint64>> cyclePosition(const EVEPlanetPin &pin, const QDateTime &now)
{
    if (!pin.cycleTimeSeconds || *pin.cycleTimeSeconds <= 0)
        return std::nullopt;
    // A set but invalid lastCycleStart gives nothing; it does not fall back to installDate.
    const std::optional<QDateTime> &anchor = pin.lastCycleStart ? pin.lastCycleStart : pin.installDate;
    if (!anchor || !anchor->isValid())
        return std::nullopt;
    // Milliseconds to whole seconds, cut toward zero: -0.5 s is 0.
    const qint64 elapsed = anchor->msecsTo(now) / 1000;
    if (elapsed < 0)
        return std::nullopt;
    const qint64 cycle = *pin.cycleTimeSeconds;
    // Elapsed is never negative here, so the remainder stays in [0, cycle): 4000 s into an 1800 s
    // cycle gives (400, 1800).
    return std::make_pair(elapsed % cycle, cycle);
}

FillLevel fillLevel(double fraction)
{
    // Both bounds are inclusive: 0.95 is red and 0.9499 is orange. NaN fails both tests and is
    // neutral.
    if (fraction >= 0.95)
        return FillLevel::Red;
    if (fraction >= 0.90)
        return FillLevel::Orange;
    return FillLevel::Neutral;
}

std::optional<QString> storageFillText(double fraction)
{
    // There is no clamping: 0.879 gives "Storage 87%", 1.2 gives "Storage 120%" and -0.005 gives
    // "Storage 0%".
    const std::optional<qint64> percent = truncated(fraction * 100);
    if (!percent)
        return std::nullopt;
    return QStringLiteral("Storage %1%").arg(*percent);
}

double gaugeFraction(std::optional<qint64> used, std::optional<qint64> total)
{
    if (!used || !total || *total <= 0)
        return 0;
    // Example: 450 used of 300 gives 1.5, lowered to 1.
    return std::min(static_cast<double>(*used) / static_cast<double>(*total), 1.0);
}

double storageFraction(double usedM3, double capacityM3)
{
    if (!std::isfinite(usedM3) || usedM3 <= 0)
        return 0;
    // The negated test also catches a NaN capacity, which counts as full. 6000 m³ in a 12000 m³
    // capacity gives 0.5.
    if (!(capacityM3 > 0))
        return 1;
    return std::min(usedM3 / capacityM3, 1.0);
}

QString formatStorageVolume(double cubicMetres)
{
    return common::formatNumber(cubicMetres, 0, 1);
}

QString formatCycleClock(qint64 seconds)
{
    // Examples: 3725 s gives "1:02:05", 3599 s gives "59:59" and 59 s gives "0:59".
    if (seconds >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                                 static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return QString::asprintf("%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
}

QString routeQuantityText(double quantity)
{
    const std::optional<qint64> whole = truncated(quantity);
    // Example: 12000.7 becomes 12000, shown as "12,000/cycle"; NaN gives "?/cycle".
    return (whole ? common::formatNumber(*whole) : QStringLiteral("?")) + QStringLiteral("/cycle");
}

const std::vector<PinSection> &pinSections()
{
    // This order is the sheet's order and differs from the enum's: the launchpad comes second and
    // extractor heads come near the end.
    static const std::vector<PinSection> sections{
        {Category::CommandCenter, "antenna.radiowaves.left.and.right", "Command Center"},
        {Category::Launchpad, "paperplane.fill", "Launchpad"},
        {Category::StorageFacility, "archivebox.fill", "Storage Facility"},
        {Category::ExtractorControlUnit, "scope", "Extractor Control Unit"},
        {Category::BasicIndustry, "gearshape.2.fill", "Basic Industry Facility"},
        {Category::AdvancedIndustry, "gearshape.2.fill", "Advanced Industry Facility"},
        {Category::HighTechIndustry, "gearshape.2.fill", "High-Tech Industry Facility"},
        {Category::ExtractorHead, "scope", "Extractor Head"},
        {Category::Other, "circle", "Pin"},
    };
    return sections;
}

std::vector<PinGroup> groupPins(const std::vector<EVEPlanetPin> &pins)
{
    std::vector<PinGroup> groups;
    // Every section scans every pin. The stored pointers point into the caller's vector and stay
    // valid only while that vector is unchanged.
    for (const PinSection &section : pinSections()) {
        PinGroup group{section, {}};
        for (const EVEPlanetPin &pin : pins) {
            if (pin.category == section.category)
                group.pins.push_back(&pin);
        }
        if (group.pins.empty())
            continue;
        // Plain code-unit order of the labels, as shown.
        std::stable_sort(group.pins.begin(), group.pins.end(), [](const EVEPlanetPin *a, const EVEPlanetPin *b) {
            // Short IDs are recomputed on each comparison. The sort is stable, so pins sharing a
            // label (0x100000 and 0x200000 both give "00-000") keep their input order.
            return QString::compare(pinShortID(a->id), pinShortID(b->id), Qt::CaseSensitive) < 0;
        });
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<RouteLabel> routeLabels(const EVEPlanetLayout &layout)
{
    QHash<qint64, const EVEPlanetPin *> pinsByID;
    for (const EVEPlanetPin &pin : layout.pins) {
        // A repeated ID keeps the pin listed first (QHash::insert would keep the last).
        if (!pinsByID.contains(pin.id))
            pinsByID.insert(pin.id, &pin);
    }
    const auto label = [&pinsByID](qint64 id) {
        const auto found = pinsByID.constFind(id);
        // The found pin's short ID equals pinShortID(id), so the lookup only decides between a
        // label and "?".
        return found != pinsByID.cend() ? pinShortID((*found)->id) : QStringLiteral("?");
    };
    std::vector<RouteLabel> labels;
    labels.reserve(layout.routes.size());
    for (const EVEPlanetRoute &route : layout.routes)
        labels.push_back({label(route.sourcePinID), label(route.destinationPinID)});
    return labels;
}

} // namespace records
