#pragma once

#include <vector>

#include <QColor>
#include <QString>

#include "views/global/WealthData.h"
#include "views/industry/ListWidgets.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

class QChartView;
class QPieSeries;

namespace global {

// A vertical scroll area around `page` that follows the width it is given and scrolls
// only up and down, without a frame.
[[nodiscard]] QScrollArea *verticalScroll(QWidget *page, QWidget *parent = nullptr);

// A text on one line, cut with an ellipsis at the end when it does not fit; drawn,
// never interpreted as markup.
class OneLineText final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OneLineText)

public:
    OneLineText(const QString &text, const QFont &font, QColor colour, QWidget *parent = nullptr);
    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_colour;
};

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitValue();

    QLabel *m_label;
    QLabel *m_value;
    QColor m_accent;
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

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    QLabel *m_title;
    QChartView *m_chart;
    QPieSeries *m_pie;
    QWidget *m_legend;
    QVBoxLayout *m_legendLayout;
    std::vector<WealthSlice> m_shown;
    // The legend's amounts, one per shown slice.
    std::vector<QLabel *> m_amounts;
    bool m_built = false;
};

} // namespace global
