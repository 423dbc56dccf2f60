#pragma once

#include <optional>

#include <QDateTime>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "records/PlanetaryRecords.h"

class QLabel;

namespace views {

class FractionBar;
class ImageLoader;

// The row of one colony: the planet's symbol, name, type and level; the system, the
// extracted product and the fullest storage; the time left over "Extracting", or
// "Idle" / "Requires Attention"; and while extracting, the window's progress. The
// whole row is one click target. Holds no clock: the list hands it `now`.
class PlanetaryColonyRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanetaryColonyRow)

public:
    // `images` draws the owner's portrait.
    PlanetaryColonyRow(ImageLoader &images, records::EVEPlanetaryColony colony, const QDateTime &now,
                       const std::optional<records::EVECharacter> &ownerCharacter, QWidget *parent = nullptr);

    void setNow(const QDateTime &now);
    [[nodiscard]] const records::EVEPlanetaryColony &colony() const { return m_colony; }
    [[nodiscard]] QLabel *stateLabel() const { return m_state; }
    [[nodiscard]] QLabel *timeLeftLabel() const { return m_timeLeft; }
    [[nodiscard]] FractionBar *progressBar() const { return m_progress; }

Q_SIGNALS:
    void clicked(qint64 colonyID);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    records::EVEPlanetaryColony m_colony;
    QLabel *m_timeLeft;
    QLabel *m_state;
    FractionBar *m_progress;
};

// Whether a colony's row shows the same for `a` as for `b`: a change to a field the row
// does not show keeps the row.
[[nodiscard]] bool sameColonyShown(const records::EVEPlanetaryColony &a, const records::EVEPlanetaryColony &b);

} // namespace views
