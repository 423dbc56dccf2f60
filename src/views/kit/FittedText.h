#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

namespace views {

// A text fitted to the room it has on one line: its font shrunk in steps of 5 % of the
// full size, down to `smallest` of it, until the text fits, and when it still does not,
// cut with "…" at its end. Never cut at its start, so a large amount cannot read as a
// smaller one.
struct FittedLine
{
    QFont font;
    QString text;
    // The size drawn as a share of the full size.
    qreal scale = 1;
};
// A balance shrinks to half its size before it is cut; a card's amount to 60 %.
inline constexpr qreal BalanceSmallest = 0.5;
inline constexpr qreal CardAmountSmallest = 0.6;
[[nodiscard]] FittedLine fitLine(const QString &text, const QFont &full, int room, qreal smallest);

// A drawn, never interpreted, line of text fitted to the widget's width (fitLine) in its
// font, in the palette's window-text colour. It asks for its full size but needs no more
// than the ellipsis, so a long text never widens its screen.
class FittedText final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittedText)

public:
    FittedText(qreal smallest, Qt::Alignment alignment, QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] const QString &text() const { return m_text; }
    // What is drawn at the current width.
    [[nodiscard]] FittedLine shown() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    qreal m_smallest;
    Qt::Alignment m_alignment;
};

} // namespace views
