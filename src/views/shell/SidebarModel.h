#pragma once

#include <optional>
#include <vector>

#include <QAbstractListModel>

#include "views/kit/KeyedRows.h"
#include "views/shell/SidebarItems.h"

namespace views {

using SidebarModelBase = KeyedRowsModel<SidebarRow, QAbstractListModel>;

// The sidebar rows as an item model. It holds no logic: the rows come from
// sidebarRows(), and replacing them updates the rows in place by what each row
// selects, so the view keeps its selection and scroll position.
class SidebarModel final : public SidebarModelBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarModel)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        SubtitleRole,
        ImageUrlRole,
        AllianceLogoRole, // QUrl, invalid when the row has none
        AllianceNameRole,
        BadgeRole,        // int of RowBadge
        HasErrorRole,
    };

    explicit SidebarModel(QObject *parent = nullptr);

    void setRows(std::vector<SidebarRow> rows);
    // Shows a new status on one row: that row alone is reported changed.
    void setStatus(int index, SidebarRowStatus status);
    [[nodiscard]] const SidebarRow *row(int index) const;
    // The row whose selection equals `selection`, or -1.
    [[nodiscard]] int rowOf(const SidebarSelection &selection) const;
    // Repaints every row, for an image that arrived or a spinner step.
    void refreshAll();

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
};

} // namespace views
