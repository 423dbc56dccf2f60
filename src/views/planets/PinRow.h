#pragma once

#include <QDateTime>
#include <QWidget>

#include "records/PlanetaryRecords.h"

namespace views {

// One facility of a colony sheet: its name, short ID and status, then what its kind
// shows: a command center's CPU and power gauges and storage, an extractor's cycle and
// extraction, a factory's cycle, product and inputs, a store's storage.
class PinRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinRow)

public:
    PinRow(const records::EVEPlanetPin &pin, const records::EVEPlanetaryColony &colony, const QDateTime &now,
           QWidget *parent = nullptr);
};

} // namespace views
