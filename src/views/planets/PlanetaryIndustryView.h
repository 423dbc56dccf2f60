#pragma once

#include <optional>
#include <vector>

#include <QPointer>

#include "records/PlanetaryRecords.h"
#include "views/industry/CharacterListScreen.h"
#include "views/kit/FilterBar.h"
#include "views/planets/PlanetaryColonyDetailView.h"
#include "views/planets/PlanetaryColonyRow.h"

namespace views {

class FilterHeader;

// A character's planetary colonies in the loader's order (soonest expiry first),
// narrowed by planet type and search. Clicking a row opens the colony's sheet, which
// follows the stored record and closes when a refresh removes the colony.
class PlanetaryIndustryView final : public CharacterListScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanetaryIndustryView)

public:
    explicit PlanetaryIndustryView(app::AppState &state, bool compactFilters = DefaultUseCompactFilterBars,
                                   QWidget *parent = nullptr);
    ~PlanetaryIndustryView() override;

    [[nodiscard]] FilterHeader *header() const { return m_header; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] ColonyRowsModel *rows() const { return m_rows; }
    [[nodiscard]] const QString &typeFilter() const { return m_typeFilter; }
    void setTypeFilter(const QString &type);
    // Opens the sheet of the colony; what a click on its row does.
    void openColony(qint64 colonyID);
    [[nodiscard]] PlanetaryColonyDetailView *sheet() const { return m_sheet; }
    [[nodiscard]] std::optional<qint64> detailColonyID() const { return m_detailColonyID; }

protected:
    [[nodiscard]] bool holdsData() const override;
    void renderContent() override;
    void renderAlways() override { renderSheet(); }
    void tick() override;

private:
    [[nodiscard]] const std::vector<records::EVEPlanetaryColony> &colonies() const;
    void renderSheet();

    QString m_typeFilter;
    std::optional<qint64> m_detailColonyID;
    QPointer<PlanetaryColonyDetailView> m_sheet;
    FilterHeader *m_header;
    QListView *m_list;
    ColonyRowsModel *m_rows;
};

} // namespace views
