/*
 * Lays out the overview's cards and badge rows by width. OverviewCardGrid puts its cards into a
 * QGridLayout row by row, and it rebuilds that grid only when the column count from gridColumns
 * changes with the widget's width. OverviewFitRow has no layout. It parents both of its rows and
 * places one of them by hand: the full row if its preferred width fits, else the compact one. Both
 * widgets report minimum sizes below their current arrangement, so a parent layout can shrink them
 * to the width that makes them switch.
 */
#include "views/overview/OverviewLayout.h"

#include <algorithm>

#include <QGridLayout>
#include <QResizeEvent>

#include "views/overview/OverviewValues.h"

namespace views {

namespace {

// A widget without a layout has no size hint of its own; its minimum stands in.
QSize preferred(const QWidget *widget)
{
    return widget->sizeHint().expandedTo(widget->minimumSize());
}

} // namespace

// The grid touches the holder's edges, and cards sit 14 points apart in both directions.
OverviewCardGrid::OverviewCardGrid(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(14);
}

// The cards are parented here, then placed at once for the current width, so the grid is right
// before any resize arrives.
void OverviewCardGrid::setCards(std::vector<QWidget *> cards)
{
    m_cards = std::move(cards);
    for (QWidget *card : m_cards)
        card->setParent(this);
    const int wanted = gridColumns(width());
    m_columns = 0;
    place(wanted);
}

QSize OverviewCardGrid::minimumSizeHint() const
{
    int width = 0;
    for (const QWidget *card : m_cards)
        width = std::max(width, card->minimumSizeHint().width());
    // The width is the widest card's own minimum, not a sum over columns, so the grid can be
    // narrowed into one column.
    return {width, m_grid->minimumSize().height()};
}

void OverviewCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int wanted = gridColumns(event->size().width());
    // The cards are placed again only when the width changes the column count, not on every pixel
    // of a drag.
    if (wanted != m_columns)
        place(wanted);
}

// columns must be at least 1, since it divides each card's index.
void OverviewCardGrid::place(int columns)
{
    for (QWidget *card : m_cards)
        m_grid->removeWidget(card);
    // Both possible columns are cleared first, so a column left over from a two-column pass does
    // not keep its stretch or its width once the grid holds one column.
    for (int c = 0; c < 2; ++c) {
        m_grid->setColumnStretch(c, 0);
        m_grid->setColumnMinimumWidth(c, 0);
    }
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const int index = static_cast<int>(i);
        // Cards are placed row by row. With 4 cards and 2 columns, card 2 goes to row 1, column 0.
        m_grid->addWidget(m_cards[i], index / columns, index % columns);
        m_cards[i]->show();
    }
    // The used columns get equal stretch, so two columns split the width evenly.
    for (int c = 0; c < columns; ++c) {
        m_grid->setColumnStretch(c, 1);
        m_grid->setColumnMinimumWidth(c, 10);
    }
    m_columns = columns;
}

OverviewFitRow::OverviewFitRow(QWidget *full, QWidget *compact, QWidget *parent)
    : QWidget(parent)
    , m_full(full)
    , m_compact(compact)
{
    m_full->setParent(this);
    m_compact->setParent(this);
    // The row takes any width it is given, but its height stays at its size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    choose();
}

QSize OverviewFitRow::sizeHint() const
{
    // The hint is large enough for either row, so switching rows never needs more height than the
    // layout already gave.
    return preferred(m_full).expandedTo(preferred(m_compact));
}

QSize OverviewFitRow::minimumSizeHint() const
{
    return {preferred(m_compact).width(), sizeHint().height()};
}

bool OverviewFitRow::showsFull() const
{
    return !m_full->isHidden();
}

void OverviewFitRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    choose();
}

void OverviewFitRow::choose()
{
    // The full row is chosen when its preferred width is within the current width. Ties go to the
    // full row.
    const bool full = preferred(m_full).width() <= width();
    m_full->setVisible(full);
    m_compact->setVisible(!full);
    QWidget *shown = full ? m_full : m_compact;
    const QSize size = preferred(shown);
    // The row is placed at the left and centred vertically. With a height of 40 and a row 24 high,
    // it sits at y = 8.
    shown->setGeometry(0, (height() - size.height()) / 2, size.width(), size.height());
}

} // namespace views
