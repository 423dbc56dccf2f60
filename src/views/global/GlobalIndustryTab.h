#pragma once

#include "views/global/GlobalIndustryData.h"
#include "views/global/GlobalIndustryListFrame.h"
#include "views/industry/IndustryJobRow.h"

namespace global {

// Every character's and included corporation's industry jobs in one list, soonest end
// first, narrowed by owner, activity and search; each row names its owner.
class GlobalIndustryTab final : public GlobalIndustryListFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalIndustryTab)

public:
    explicit GlobalIndustryTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalIndustryTab() override;

    [[nodiscard]] qint64 activityFilter() const { return m_activityFilter; }
    void chooseActivity(qint64 activity);
    // The shown jobs, in order, with their owners.
    [[nodiscard]] views::JobRowsModel *rows() const { return m_rows; }

protected:
    [[nodiscard]] std::vector<records::EVECharacter> owners() const override;
    Shown renderContent(const std::vector<records::EVECharacter> &owners) override;
    void resetSecondFilter() override { m_activityFilter = 0; }
    void tick() override;

private:
    qint64 m_activityFilter = 0;
    views::JobRowsModel *m_rows;
};

} // namespace global
