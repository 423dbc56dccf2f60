/*
 * Presents the sidebar rows as a flat Qt list model. setRows builds one key per row and hands the
 * rows and keys to the keyed-rows base's updateRows, which fills m_rows. setStatus edits the badge
 * and error of one stored row in place, and refreshAll repaints decorations without changing any
 * row. data and flags read rows only through row(), so an invalid or out-of-range index gets an
 * empty value or no flags.
 */
#include "views/shell/SidebarModel.h"

#include <algorithm>

#include "views/kit/PlainText.h"

namespace views {

SidebarModel::SidebarModel(QObject *parent)
    : SidebarModelBase(parent)
{
}

void SidebarModel::setRows(std::vector<SidebarRow> rows)
{
    std::vector<RowKey> keys;
    keys.reserve(rows.size());
    for (const SidebarRow &row : rows)
        keys.push_back({static_cast<qint64>(row.kind), 0, row.selection ? row.selection->id() : 0});
    updateRows(std::move(rows), std::move(keys));
}

void SidebarModel::setStatus(int index, SidebarRowStatus status)
{
    // An out-of-range index such as -1, or one equal to the row count, is ignored.
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    SidebarRow &row = m_rows[static_cast<std::size_t>(index)];
    // An unchanged status emits nothing, so the view does not repaint.
    if (row.badge == status.badge && row.error == status.error)
        return;
    row.badge = status.badge;
    row.error = std::move(status.error);
    // These are the roles that data() derives from badge and error.
    Q_EMIT dataChanged(this->index(index), this->index(index), {BadgeRole, HasErrorRole, Qt::ToolTipRole});
}

const SidebarRow *SidebarModel::row(int index) const
{
    // An invalid QModelIndex has row -1 and lands here, which is why data() and flags() need no
    // separate validity check.
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<std::size_t>(index)];
}

int SidebarModel::rowOf(const SidebarSelection &selection) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // Linear scan in which the first equal row wins.
        if (m_rows[i].selection == selection)
            return static_cast<int>(i);
    }
    return -1;
}

void SidebarModel::refreshAll()
{
    // With no rows, index(-1) would be invalid, so nothing is emitted; only DecorationRole is
    // reported as changed.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1), {Qt::DecorationRole});
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    const SidebarRow *r = row(index.row());
    // Indexes with a valid parent are refused because the model has no children.
    if (!r || index.parent().isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r->title;
    case Qt::ToolTipRole:
        // Error texts come from servers: escaped, and an empty text gives no tooltip.
        return r->error && !r->error->isEmpty() ? QVariant(plainToolTip(*r->error)) : QVariant();
    case KindRole:
        return static_cast<int>(r->kind);
    case SubtitleRole:
        return r->subtitle;
    case ImageUrlRole:
        return r->image;
    case AllianceLogoRole:
        // A row without a logo gives an invalid QUrl rather than an empty variant.
        return r->allianceLogo.value_or(QUrl());
    case AllianceNameRole:
        return r->allianceName;
    case BadgeRole:
        return static_cast<int>(r->badge);
    case HasErrorRole:
        // True even for an empty error text, which shows a badge but no tooltip.
        return r->error.has_value();
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    const SidebarRow *r = row(index.row());
    if (!r)
        return Qt::NoItemFlags;
    // A header row can be clicked but never becomes the selection.
    if (r->kind == SidebarRow::Kind::CorporationsHeader)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace views
