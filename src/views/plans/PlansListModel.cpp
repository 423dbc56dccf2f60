/*
 * Holds the listed plans and their precomputed painted rows side by side as one flat list model.
 * `setRows` replaces both lists in one reset; the row count follows the painted rows, and the
 * display text comes from the plans.
 */
#include "views/plans/PlansListModel.h"

namespace views::plans {

void PlansListModel::setRows(QList<records::SkillPlan> plans, std::vector<PaintedRow> rows)
{
    // A full reset tells attached views to drop every index they hold into the old lists.
    beginResetModel();
    m_plans = std::move(plans);
    m_rows = std::move(rows);
    endResetModel();
}

PaintedRow PlansListModel::paintedRow(const QModelIndex &index) const
{
    // An out-of-range or invalid index gets a default PaintedRow instead of a read past the end.
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    return m_rows[static_cast<std::size_t>(index.row())];
}

int PlansListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant PlansListModel::data(const QModelIndex &index, int role) const
{
    // This checks the plans' size while `rowCount` uses the rows, so callers pass lists of equal
    // length.
    if (!index.isValid() || index.row() >= m_plans.size())
        return {};
    // The same name serves as the visible text and as the accessible text.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_plans[index.row()].name;
    return {};
}

} // namespace views::plans
