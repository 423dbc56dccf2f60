#pragma once

#include <vector>

#include "records/IndustryRecords.h"
#include "views/industry/CharacterListScreen.h"
#include "views/industry/IndustryJobRow.h"
#include "views/kit/FilterBar.h"

namespace views {

class FilterHeader;

// A character's industry jobs in the loader's order, narrowed by activity and search,
// with the time left of each running job moving on every 30 seconds.
class IndustryView final : public CharacterListScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndustryView)

public:
    explicit IndustryView(app::AppState &state, bool compactFilters = DefaultUseCompactFilterBars,
                          QWidget *parent = nullptr);
    ~IndustryView() override;

    [[nodiscard]] FilterHeader *header() const { return m_header; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] JobRowsModel *rows() const { return m_rows; }
    [[nodiscard]] qint64 activityFilter() const { return m_activityFilter; }
    void setActivityFilter(qint64 activity);

protected:
    [[nodiscard]] bool holdsData() const override;
    void renderContent() override;
    void tick() override;

private:
    [[nodiscard]] const std::vector<records::EVEIndustryJob> &jobs() const;

    qint64 m_activityFilter = 0;
    FilterHeader *m_header;
    QListView *m_list;
    JobRowsModel *m_rows;
};

} // namespace views
