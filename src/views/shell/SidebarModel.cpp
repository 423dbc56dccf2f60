#include "views/shell/SidebarModel.h"

#include <algorithm>

#include "views/kit/PlainText.h"

namespace views {

SidebarModel::SidebarModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SidebarModel::setRows(std::vector<SidebarRow> rows)
{
    const bool sameShape = rows.size() == m_rows.size()
                           && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                                         [](const SidebarRow &a, const SidebarRow &b) {
                                             return a.kind == b.kind && a.selection == b.selection;
                                         });
    if (sameShape) {
        m_rows = std::move(rows);
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const SidebarRow *SidebarModel::row(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[static_cast<std::size_t>(index)];
}

int SidebarModel::rowOf(const SidebarSelection &selection) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].selection == selection)
            return static_cast<int>(i);
    }
    return -1;
}

void SidebarModel::refreshAll()
{
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1), {Qt::DecorationRole});
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    const SidebarRow *r = row(index.row());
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
        return r->allianceLogo.value_or(QUrl());
    case AllianceNameRole:
        return r->allianceName;
    case BadgeRole:
        return static_cast<int>(r->badge);
    case HasErrorRole:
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
    if (r->kind == SidebarRow::Kind::CorporationsHeader)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace views
