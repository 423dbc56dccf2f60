#pragma once

#include <memory>

#include <QDateTime>
#include <QDialog>

#include "records/PlanetaryRecords.h"

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace app {
class AppState;
}
namespace common {
class Observer;
}

namespace views {

// The sheet of one colony: its facts in a header band, then its facilities grouped by
// kind and its routes, read from the layouts the planets loader stored. It starts no
// load and keeps no clock; the presenting list hands it the colony and `now` again
// whenever they change, and a refresh that replaces the layouts redraws it.
class PlanetaryColonyDetailView final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanetaryColonyDetailView)

public:
    PlanetaryColonyDetailView(app::AppState &state, records::EVEPlanetaryColony colony, qint64 characterID,
                              const QDateTime &now, QWidget *parent = nullptr);
    ~PlanetaryColonyDetailView() override;

    void setColony(const records::EVEPlanetaryColony &colony);
    void setNow(const QDateTime &now);

    // Whether the layout is missing ("No Layout Data" shows).
    [[nodiscard]] bool showsNoLayout() const;
    [[nodiscard]] QWidget *sections() const { return m_sections; }
    [[nodiscard]] QPushButton *closeButton() const { return m_close; }

private:
    void render();
    void renderHeader();
    void fillSections(const records::EVEPlanetLayout &layout);

    app::AppState &m_state;
    records::EVEPlanetaryColony m_colony;
    qint64 m_characterID;
    QDateTime m_now;
    QWidget *m_header;
    QStackedWidget *m_body;
    QScrollArea *m_scroll;
    QWidget *m_sections;
    QPushButton *m_close;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
