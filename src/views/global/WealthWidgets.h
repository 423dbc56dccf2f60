#pragma once

#include <vector>

#include <QColor>
#include <QFont>
#include <QString>

#include "views/global/WealthData.h"
#include "views/industry/ListWidgets.h"

class QLabel;
class QScrollArea;

namespace views {
class FittedText;
class RingChart;
}

namespace global {

// A vertical scroll area around `page` that follows the width it is given and scrolls
// only up and down, without a frame.
[[nodiscard]] QScrollArea *verticalScroll(QWidget *page, QWidget *parent = nullptr);

// A filled circle or bar of one colour, the key of a line or slice.
class ColourSwatch final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColourSwatch)

public:
    enum class Shape { Circle, Bar };
    ColourSwatch(Shape shape, QSize size, QColor colour, QWidget *parent = nullptr);
    [[nodiscard]] const QColor &colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    QColor m_colour;
};

// One labelled amount in its short form ("1.23 B"), in the accent colour.
class WealthStatCard final : public views::RoundedPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WealthStatCard)

public:
    WealthStatCard(const QString &label, QColor accent, QWidget *parent = nullptr);
    void setValue(double value);
    [[nodiscard]] QString valueText() const;
    [[nodiscard]] QString label() const;
    // The amount's size as a share of its full size: 1 down to 0.6 on a narrow card.
    [[nodiscard]] qreal valueScale() const;

private:
    QLabel *m_label;
    views::FittedText *m_value;
    QColor m_accent;
};

// The lines of a key, one under the other: a coloured mark, a name on one line cut
// with an ellipsis and, when a line has one, an amount at the trailing edge. Drawn in
// one widget, so a hundred owners whose figures or order change cost a repaint rather
// than rows of widgets made and destroyed. Names are drawn, never read as markup.
class LegendList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LegendList)

public:
    struct Look
    {
        ColourSwatch::Shape shape = ColourSwatch::Shape::Circle;
        QSize swatch;
        // Between the mark, the name and the amount; the amount keeps `amountGap` more.
        int spacing = 0;
        int amountGap = 0;
        int lineSpacing = 0;
        QFont nameFont;
        QFont amountFont;
    };
    struct Line
    {
        QString name;
        QColor colour;
        QString amount;
        friend bool operator==(const Line &, const Line &) = default;
    };

    explicit LegendList(Look look, QWidget *parent = nullptr);
    // Equal lines change nothing; other lines repaint, and lines that need another
    // size (a new count, a longer name or amount) lay out anew.
    void setLines(std::vector<Line> lines);
    [[nodiscard]] const std::vector<Line> &lines() const { return m_lines; }
    // How many times the shown lines changed, so a test can tell that equal figures
    // leave the key alone.
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] int lineHeight() const;
    [[nodiscard]] QSize measured() const;

    Look m_look;
    std::vector<Line> m_lines;
    QSize m_hint{0, 0};
    int m_revision = 0;
};

// A titled ring of slices with its own legend of dots, names and short amounts.
class WealthDonut final : public views::RoundedPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WealthDonut)

public:
    explicit WealthDonut(const QString &title, QWidget *parent = nullptr);
    void setSlices(const std::vector<WealthSlice> &slices);
    [[nodiscard]] const std::vector<WealthSlice> &shownSlices() const { return m_shown; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] const views::RingChart *ring() const { return m_ring; }
    [[nodiscard]] const LegendList *legend() const { return m_legend; }

private:
    QLabel *m_title;
    views::RingChart *m_ring;
    LegendList *m_legend;
    std::vector<WealthSlice> m_shown;
};

} // namespace global
