#pragma once

#include <optional>

#include <QDateTime>

#include "records/CharacterRecords.h"
#include "records/PlanetaryRecords.h"
#include "views/industry/TimedRows.h"
#include "views/kit/PaintedRow.h"

class QListView;

namespace views {

class ImageLoader;

// One colony as a list shows it, with its character in lists that mix characters.
struct ColonyItem
{
    records::EVEPlanetaryColony colony;
    std::optional<records::EVECharacter> owner;
};

// The row of one colony: the planet's symbol, name, type and level; the system (led by
// the owner's badge when there is one), the extracted product and the fullest storage;
// the time left over "Extracting", or "Idle" / "Requires Attention"; and while
// extracting, the window's progress. `now` is the list's clock.
[[nodiscard]] PaintedRow planetaryColonyRow(const ColonyItem &item, const QDateTime &now);

// Extracting or not, with or without an owner: what the row's height follows.
[[nodiscard]] int rowShape(const ColonyItem &item, const QDateTime &now);
// Whether a colony's row shows the same for `a` as for `b`: a change to a field the row
// does not show keeps the row.
[[nodiscard]] bool sameRowShown(const ColonyItem &a, const ColonyItem &b);
// The planet's name.
[[nodiscard]] QString rowText(const ColonyItem &item);

using ColonyRowsModel = TimedRowsModel<ColonyItem>;

// A list of colony rows whose model starts at `now`; the whole row is one click target
// (the list's `clicked`), under a pointing hand.
[[nodiscard]] QListView *planetaryColonyList(ImageLoader &images, const QDateTime &now, const QString &objectName,
                                             QWidget *parent);
[[nodiscard]] ColonyRowsModel *colonyRows(const QListView *list);

} // namespace views
