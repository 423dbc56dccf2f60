#pragma once

#include <optional>
#include <vector>

#include <QAbstractListModel>

#include "views/shell/SidebarItems.h"

namespace views {

// The sidebar rows as an item model. It holds no logic: the rows come from
// sidebarRows(), and replacing them keeps the model's row identities where the
// list's shape did not change, so the view keeps its selection and scroll position.
class SidebarModel final : public QAbstractListModel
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
    [[nodiscard]] const std::vector<SidebarRow> &rows() const { return m_rows; }
    [[nodiscard]] const SidebarRow *row(int index) const;
    // The row whose selection equals `selection`, or -1.
    [[nodiscard]] int rowOf(const SidebarSelection &selection) const;
    // Repaints every row, for an image that arrived or a spinner step.
    void refreshAll();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<SidebarRow> m_rows;
};

} // namespace views
