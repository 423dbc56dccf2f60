#pragma once

#include <optional>
#include <utility>

#include <QDateTime>
#include <QString>

#include "records/PlanetaryRecords.h"

// What the colony row, the colony sheet and the pin row compute from the planetary
// records. Every time-dependent rule takes `now` from the caller, so a list that
// advances its own clock moves every row with it and a test pins the time.
namespace records {

// The elapsed part of the colony's extraction window, 0 to 1: 0 without both an
// install date and an expiry, 1 when the window is empty.
[[nodiscard]] double extractionProgress(const EVEPlanetaryColony &colony, const QDateTime &now);
// "Idle" without an extractor expiry, "Requires Attention" once it has passed, else
// the time left.
[[nodiscard]] QString colonyStatusText(const EVEPlanetaryColony &colony, const QDateTime &now);
// The symbol of the planet type; an unknown type, or one in other letter case, "globe".
[[nodiscard]] QString planetTypeIcon(const QString &planetType);
// The raw type with its first character upper-cased ("gas" -> "Gas").
[[nodiscard]] QString planetTypeText(const QString &planetType);

// The colony row's extraction state.
enum class ColonyState { Idle, Extracting, RequiresAttention };
[[nodiscard]] ColonyState colonyState(const EVEPlanetaryColony &colony, const QDateTime &now);

// "XX-XXX": the last five upper-case hexadecimal digits of the pin ID, zero-padded.
// Different pins can share one.
[[nodiscard]] QString pinShortID(qint64 pinID);

// Seconds into the current cycle and the cycle length, anchored at the last cycle
// start, else the install date; nothing without a positive cycle time, without an
// anchor or before the anchor (elapsed time is cut toward zero first, so half a
// second before the anchor still counts as the cycle's start).
[[nodiscard]] std::optional<std::pair<qint64, qint64>> cyclePosition(const EVEPlanetPin &pin, const QDateTime &now);

// How full a storage, CPU or power figure is, for its colour: red from 0.95, orange
// from 0.90, otherwise the neutral colour of whatever shows it.
enum class FillLevel { Neutral, Orange, Red };
[[nodiscard]] FillLevel fillLevel(double fraction);

// "Storage 87%": the fill cut to a whole percent; nothing for a fill that is not a
// finite number (a corrupt snapshot), which has no percentage to show.
[[nodiscard]] std::optional<QString> storageFillText(double fraction);

// used / total lowered to 1: 0 without a figure or without a positive total.
[[nodiscard]] double gaugeFraction(std::optional<qint64> used, std::optional<qint64> total);
// used / capacity lowered to 1; an empty pin without capacity is empty (not 0/0), a
// filled one without capacity is full.
[[nodiscard]] double storageFraction(double usedM3, double capacityM3);

// "12.5", "12", "1,234": grouped, no fraction when whole, else at most one digit.
[[nodiscard]] QString formatStorageVolume(double cubicMetres);
// "0:59", "59:59", "1:00:00".
[[nodiscard]] QString formatCycleClock(qint64 seconds);
// "12,000/cycle": the quantity cut to a whole number; "?" for one that is not a
// finite number in the 64-bit range.
[[nodiscard]] QString routeQuantityText(double quantity);

// The section a pin category is listed under in the colony sheet, in sheet order.
struct PinSection
{
    EVEPlanetPin::Category category;
    const char *symbol;
    const char *title;
};
[[nodiscard]] const std::vector<PinSection> &pinSections();

// The sheet's groups: pins by category in section order, each stably sorted by short
// ID; categories without pins are left out.
struct PinGroup
{
    PinSection section;
    std::vector<const EVEPlanetPin *> pins;
};
[[nodiscard]] std::vector<PinGroup> groupPins(const std::vector<EVEPlanetPin> &pins);

// A route's ends as short IDs, looked up by pin ID (the first pin wins among
// duplicates); "?" for a pin the layout does not hold.
struct RouteLabel
{
    QString source;
    QString destination;
};
[[nodiscard]] std::vector<RouteLabel> routeLabels(const EVEPlanetLayout &layout);

} // namespace records
