#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QList>

#include "records/PlanRecords.h"
#include "views/kit/PaintedRow.h"

namespace views::plans {

// The plans a Plans tab lists, each with the row worked out for it.
class PlansListModel final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<records::SkillPlan> plans, std::vector<PaintedRow> rows);
    [[nodiscard]] const QList<records::SkillPlan> &plans() const { return m_plans; }
    [[nodiscard]] PaintedRow paintedRow(const QModelIndex &index) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<records::SkillPlan> m_plans;
    std::vector<PaintedRow> m_rows;
};

} // namespace views::plans
