#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "records/PlanetaryRecords.h"

// The colony screen's derived lists: the planet types its menu offers, the colonies
// that pass the type filter and search, and the filter's title.
namespace views {

// The distinct raw types, ascending in plain text order.
[[nodiscard]] std::vector<QString> planetTypes(const std::vector<records::EVEPlanetaryColony> &colonies);

// The colonies of the raw type `typeFilter` (empty: any) whose planet, system or
// extracted product name holds the search, in list order.
[[nodiscard]] std::vector<records::EVEPlanetaryColony>
filterColonies(const std::vector<records::EVEPlanetaryColony> &colonies, const QString &search, const QString &typeFilter);

// "All Planet Types", or the chosen type as shown ("Gas").
[[nodiscard]] QString typeFilterTitle(const QString &typeFilter);

// The first colony with the ID: what an open sheet shows, re-read on every change.
[[nodiscard]] std::optional<records::EVEPlanetaryColony>
findColony(const std::vector<records::EVEPlanetaryColony> &colonies, qint64 id);

// A pin's status at the right of its header: "In production" or "Idle" for a
// factory, "<n> head(s)" for an extractor with a head count, else nothing.
struct PinStatus
{
    QString text;
    enum class Tone { Green, Secondary } tone = Tone::Secondary;
};
[[nodiscard]] std::optional<PinStatus> pinStatus(const records::EVEPlanetPin &pin);

// "1,200/1,500 tf": "?" for a load without a figure.
[[nodiscard]] QString gaugeText(std::optional<qint64> used, std::optional<qint64> total, const QString &unit);

// What the body of a pin row holds, by category.
enum class PinBody { CommandCenter, Extractor, Factory, Storage, None };
[[nodiscard]] PinBody pinBody(records::EVEPlanetPin::Category category);

} // namespace views
