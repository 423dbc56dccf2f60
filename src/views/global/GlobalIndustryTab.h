#pragma once

#include <vector>

#include <QHash>

#include "views/global/GlobalIndustryData.h"
#include "views/global/GlobalIndustryListFrame.h"

namespace views {
class IndustryJobRow;
}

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
    [[nodiscard]] const std::vector<views::IndustryJobRow *> &rows() const { return m_rows; }

protected:
    [[nodiscard]] std::vector<records::EVECharacter> owners() const override;
    Shown renderContent(const std::vector<records::EVECharacter> &owners) override;
    void resetSecondFilter() override { m_activityFilter = 0; }
    void tick() override;

private:
    qint64 m_activityFilter = 0;
    // What each row was built from, by row key.
    QHash<QString, TaggedJob> m_items;
    std::vector<views::IndustryJobRow *> m_rows;
};

} // namespace global
