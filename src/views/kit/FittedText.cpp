/*
 * Shrinks a line of text to fit a width and draws it. fitLine tries the font at 100 %, 95 %, 90 %
 * and so on down to `smallest`, and returns the first size whose advance fits the room. If none
 * fits, it elides the text at the last size tried. FittedText runs this against its current width
 * on every paint.
 */
#include "views/kit/FittedText.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>

namespace views {

FittedLine fitLine(const QString &text, const QFont &full, int room, qreal smallest)
{
    FittedLine line{full, text, 1};
    const qreal size = full.pointSizeF();
    // A `smallest` of 0.6 gives 60, and the epsilon stops a product just above 60 from rounding up
    // to 61. A `smallest` of 0.62 gives 62, so the loop stops at 65.
    const int least = static_cast<int>(std::ceil(smallest * 100 - 1e-9));
    // Whole percents: a floating-point step of 0.05 never lands on 0.6 exactly.
    for (int percent = 100; percent >= least; percent -= 5) {
        line.scale = percent / 100.0;
        line.font.setPointSizeF(size * line.scale);
        if (QFontMetrics(line.font).horizontalAdvance(text) <= room)
            return line;
    }
    // Here line.font and line.scale hold the last step tried, and the text is cut on the right to
    // fit the room.
    line.text = QFontMetrics(line.font).elidedText(text, Qt::ElideRight, room);
    return line;
}

FittedText::FittedText(qreal smallest, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent)
    , m_smallest(smallest)
    , m_alignment(alignment)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FittedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

FittedLine FittedText::shown() const
{
    return fitLine(m_text, font(), width(), m_smallest);
}

QSize FittedText::sizeHint() const
{
    // The size hint asks for the text's full-size width, at the full font's line height.
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize FittedText::minimumSizeHint() const
{
    // The line keeps the height of the full size, so a shrinking text moves nothing.
    QFont least = font();
    least.setPointSizeF(font().pointSizeF() * m_smallest);
    // The minimum width is just an ellipsis at the smallest size.
    return {QFontMetrics(least).horizontalAdvance(QStringLiteral("…")), fontMetrics().height()};
}

void FittedText::paintEvent(QPaintEvent *)
{
    const FittedLine line = shown();
    QPainter painter(this);
    painter.setFont(line.font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), static_cast<int>(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, line.text);
}

} // namespace views
