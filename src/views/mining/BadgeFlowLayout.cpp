/*
 * Wraps child widgets into left-aligned lines through one pure function that both measures and
 * places them. The layout class only owns its items: every size query and setGeometry call
 * re-reads the children's size hints and runs the same walk, so the height it reports for a width
 * matches the positions it later hands out.
 */
#include "views/mining/BadgeFlowLayout.h"

#include <algorithm>

#include <QWidget>

namespace views {

FlowResult flowLayout(const std::vector<QSize> &sizes, int spacing, int lineSpacing, std::optional<int> width)
{
    FlowResult result{QSize(0, 0), {}};
    if (sizes.empty())
        return result;
    int widest = 0;
    int top = 0;
    int running = 0;
    int lineHeight = 0;
    // Counted rather than read off `running`: a zero-width child still takes spacing.
    int onLine = 0;
    for (const QSize &size : sizes) {
        // A line's first child needs no leading spacing. With spacing 6, widths 40 then 30 give
        // candidates 40, then 40 + 6 + 30 = 76.
        const int candidate = onLine == 0 ? size.width() : running + spacing + size.width();
        // Wraps only when the line already holds a child, so an over-wide child is placed alone;
        // with no width, as for sizeHint, every child stays on one line.
        if (width && candidate > *width && onLine > 0) {
            // A closed line's width is kept in widest; the last line's stays in running, hence the
            // max at the end.
            widest = std::max(widest, running);
            top += lineHeight + lineSpacing;
            result.positions.emplace_back(0, top);
            running = size.width();
            lineHeight = size.height();
            onLine = 1;
            continue;
        }
        result.positions.emplace_back(onLine == 0 ? 0 : running + spacing, top);
        running = candidate;
        lineHeight = std::max(lineHeight, size.height());
        ++onLine;
    }
    result.size = QSize(std::max(widest, running), top + lineHeight);
    return result;
}

BadgeFlowLayout::BadgeFlowLayout(QWidget *parent, int spacing, int lineSpacing)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

BadgeFlowLayout::~BadgeFlowLayout()
{
    // The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void BadgeFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *BadgeFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *BadgeFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

std::vector<QSize> BadgeFlowLayout::itemSizes() const
{
    std::vector<QSize> sizes;
    sizes.reserve(static_cast<std::size_t>(m_items.size()));
    for (const QLayoutItem *item : m_items)
        sizes.push_back(item->sizeHint());
    return sizes;
}

int BadgeFlowLayout::heightForWidth(int width) const
{
    return flowLayout(itemSizes(), m_spacing, m_lineSpacing, width).size.height();
}

QSize BadgeFlowLayout::sizeHint() const
{
    return flowLayout(itemSizes(), m_spacing, m_lineSpacing, std::nullopt).size;
}

QSize BadgeFlowLayout::minimumSize() const
{
    // The widest child, since none is ever shrunk.
    QSize minimum;
    for (const QLayoutItem *item : m_items)
        minimum = minimum.expandedTo(QSize(item->sizeHint().width(), 0));
    return minimum;
}

void BadgeFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const std::vector<QSize> sizes = itemSizes();
    const FlowResult flow = flowLayout(sizes, m_spacing, m_lineSpacing, rect.width());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const auto n = static_cast<std::size_t>(i);
        // Each child gets exactly its size hint, offset by the layout rectangle's top-left corner.
        m_items.at(i)->setGeometry(QRect(rect.topLeft() + flow.positions[n], sizes[n]));
    }
}

} // namespace views
