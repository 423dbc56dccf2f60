#pragma once

#include <QFont>
#include <QStringList>
#include <QStyledItemDelegate>

namespace views {

class ImageLoader;

// A sidebar name laid out for its row: the lines and the font they are drawn in.
struct SidebarNameLayout
{
    QFont font;
    QStringList lines;
    int lineSpacing = 0;
};

// `name` on at most two lines of `width`, broken between words only, in the headline
// font shrunk step by step down to 75 % until it fits; what still does not fit at 75 %
// is cut with "…": a word too wide for the row, or the end of a name longer than two
// lines.
[[nodiscard]] SidebarNameLayout sidebarNameLayout(const QString &name, int width);

// Draws the sidebar rows: the portrait or logo with its status badge, the name on at
// most two lines (shrinking to three quarters of the headline size before it is cut),
// the corporation or ticker line and the alliance logo; the corporations header; the
// global statistics entry. Texts are painted, never interpreted as markup.
class SidebarDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarDelegate)

public:
    explicit SidebarDelegate(ImageLoader &images, QObject *parent = nullptr);

    // The step of the busy spinners, advanced by the view while a row is busy.
    void setSpinnerPhase(int phase) { m_spinnerPhase = phase; }

    // Where a row's status badge sits, for drawing and for clicks.
    [[nodiscard]] static QRect badgeRect(const QRect &rowRect, bool error);
    [[nodiscard]] static QRect allianceLogoRect(const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void errorBadgeClicked(const QModelIndex &index);

private:
    void paintBadge(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rowRect, int badge) const;

    ImageLoader &m_images;
    int m_spinnerPhase = 0;
};

} // namespace views
