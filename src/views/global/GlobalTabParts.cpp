/*
 * Parts the global list tabs share. searchHeader lays the search row and spinner into a top band.
 * PaintedListModel keeps only keys and two callbacks, working out each row and its shape when the
 * view asks. paintedList wires that model into a list view, and its delegate caches heights per
 * shape until the model says the shapes changed. MeasuredRow reports width changes of the filter
 * row, and setMenuButtonsIconOnly switches menu buttons between icon-only and text beside the
 * icon.
 */
#include "views/global/GlobalTabParts.h"

#include <QListView>
#include <QResizeEvent>
#include <QToolButton>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "views/kit/CardView.h"
#include "views/kit/ListParts.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace global {

QWidget *searchHeader(QWidget *parent, views::SearchRow *search, views::BusySpinner *spinner)
{
    QVBoxLayout *column = nullptr;
    // secondaryBand returns the band and fills in its vertical column layout.
    QWidget *header = views::secondaryBand(parent, &column);
    auto *line = new QHBoxLayout;
    // A right margin of 12 keeps the spinner off the band's edge.
    line->setContentsMargins(0, 0, 12, 0);
    search->setParent(header);
    // Stretch 1 gives the search row all the spare width, while the spinner keeps its own size.
    line->addWidget(search, 1);
    spinner->setParent(header);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    line->addWidget(spinner);
    column->addLayout(line);
    return header;
}

PaintedListModel::PaintedListModel(QObject *parent)
    : PaintedListBase(parent)
{
}

void PaintedListModel::setRows(std::vector<views::RowKey> keys, std::function<views::PaintedRow(int)> rowAt,
                               std::function<int(int)> shapeAt)
{
    // The rows are painted from the caller's new list at once: while the model moves
    // through the steps of the update, a row past its end paints as nothing.
    m_count = static_cast<int>(keys.size());
    m_rowAt = std::move(rowAt);
    m_shapeAt = std::move(shapeAt);
    // Emitted before the update, so the delegate forgets its cached heights before the new rows
    // are laid out.
    emit shapesReplaced();
    // The base model keeps one char per row as its item; these carry nothing, since rows are
    // painted through m_rowAt.
    std::vector<char> placeholders(keys.size());
    updateRowsAndRepaint(std::move(placeholders), std::move(keys));
}

views::PaintedRow PaintedListModel::paintedRow(const QModelIndex &index) const
{
    // Both m_count and rowCount bound the row, because they differ while an update is in progress;
    // a row past either paints as an empty row.
    if (!index.isValid() || index.row() >= m_count || index.row() >= rowCount() || !m_rowAt)
        return {};
    return m_rowAt(index.row());
}

int PaintedListModel::shapeOf(const QModelIndex &index) const
{
    // -1 stands for no shape when the row is out of range or no callback is set.
    if (!index.isValid() || index.row() >= m_count || index.row() >= rowCount() || !m_shapeAt)
        return -1;
    return m_shapeAt(index.row());
}

QVariant PaintedListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const views::PaintedRow row = paintedRow(index);
    // An empty row gives an empty string instead of a null variant.
    if (row.lines.empty() || row.lines.front().parts.empty())
        return QString();
    return row.lines.front().parts.front().text;
}

QListView *paintedList(const QString &objectName, PaintedListModel *model, QWidget *parent,
                       views::ImageLoader *portraits)
{
    QListView *list = views::plainListView(objectName, parent);
    // Parented to the list, so the model is deleted along with it.
    model->setParent(list);
    list->setModel(model);
    auto *delegate =
        new views::PaintedRowDelegate([model](const QModelIndex &index) { return model->paintedRow(index); }, list);
    delegate->measureByShape([model](const QModelIndex &index) { return model->shapeOf(index); });
    // A new row set drops the heights measured per shape.
    QObject::connect(model, &PaintedListModel::shapesReplaced, delegate, &views::PaintedRowDelegate::forgetShapes);
    if (portraits)
        delegate->showPortraits(*portraits, list);
    list->setItemDelegate(delegate);
    return list;
}

MeasuredRow::MeasuredRow(QWidget *parent)
    : QWidget(parent)
{
}

void MeasuredRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only width changes emit; a resize of height alone stays silent. The width excludes the
    // contents margins.
    if (event->size().width() != event->oldSize().width())
        emit widthChanged(contentsRect().width());
}

void setMenuButtonsIconOnly(const std::vector<QToolButton *> &buttons, bool iconOnly)
{
    // 1.4 times the Title2 point size, truncated: a Title2 of 20 gives 28.
    const int big = static_cast<int>(views::style::pointSize(views::style::TextStyle::Title2) * 1.4);
    for (QToolButton *button : buttons) {
        button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        // Back to 16 × 16 when the text shows beside the icon.
        button->setIconSize(iconOnly ? QSize(big, big) : QSize(16, 16));
    }
}


} // namespace global
