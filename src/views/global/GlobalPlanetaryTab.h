#pragma once

#include <optional>
#include <vector>

#include <QPointer>

#include "views/global/GlobalIndustryListFrame.h"
#include "views/global/GlobalPlanetaryData.h"
#include "views/planets/PlanetaryColonyDetailView.h"
#include "views/planets/PlanetaryColonyRow.h"

namespace global {

// Every character's planetary colonies in one list, soonest extractor expiry first,
// narrowed by character, planet type and search. A click on a row opens the colony's
// sheet, which closes by itself when the colony leaves the list.
class GlobalPlanetaryTab final : public GlobalIndustryListFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalPlanetaryTab)

public:
    explicit GlobalPlanetaryTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalPlanetaryTab() override;

    [[nodiscard]] const QString &typeFilter() const { return m_typeFilter; }
    void chooseType(const QString &type);
    // What a click on a row does: "<character id>-<colony id>".
    void openColony(const QString &itemID);
    [[nodiscard]] const std::optional<QString> &detailItemID() const { return m_detailItemID; }
    [[nodiscard]] views::PlanetaryColonyDetailView *sheet() const { return m_sheet; }
    // The shown colonies, in order, with their characters.
    [[nodiscard]] views::ColonyRowsModel *rows() const { return m_rows; }

protected:
    [[nodiscard]] std::vector<records::EVECharacter> owners() const override;
    Shown renderContent(const std::vector<records::EVECharacter> &owners) override;
    void resetSecondFilter() override { m_typeFilter.clear(); }
    void tick() override;

private:
    void renderSheet(const std::optional<TaggedColony> &colony);

    QString m_typeFilter;
    std::optional<QString> m_detailItemID;
    std::vector<TaggedColony> m_shown;
    QPointer<views::PlanetaryColonyDetailView> m_sheet;
    views::ColonyRowsModel *m_rows;
};

} // namespace global
