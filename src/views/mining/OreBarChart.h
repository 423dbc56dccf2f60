#pragma once

#include <vector>

#include <QColor>
#include <QStringList>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "records/MiningRules.h"
#include "views/kit/Style.h"

class QLabel;
class QScrollArea;

namespace views {

class AnnotatedChart;
class BusySpinner;
class ImageLoader;

// An upper-case caption, tracked out a little: the titles of the summary's cards.
[[nodiscard]] QLabel *capsCaption(const QString &text, style::TextStyle textStyle, QFont::Weight weight,
                                  QWidget *parent);

// Category keys for a bar axis, one per bar and all distinct: equal names get
// zero-width spaces appended, so two ores called "Unknown" keep a bar each while
// reading the same.
[[nodiscard]] QStringList chartCategories(const std::vector<records::ChartBar> &bars);
// The value axis runs from 0 to the largest value, and to at least 1, so an all-zero
// chart (nothing priced yet) still has a proper axis with empty bars.
[[nodiscard]] double chartAxisMaximum(const std::vector<records::ChartBar> &bars);

// The hue of the contributor at `index`: golden-ratio steps around the colour wheel,
// so neighbours differ clearly however many there are.
[[nodiscard]] QColor badgeColor(int index);

// A card with an upper-case title (and a spinner while loading) over a horizontal bar
// chart: ore names on the left, gradient bars, each bar's text after its end, no axes
// or grid. Taller than 420 points it scrolls inside.
class OreBarChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OreBarChart)

public:
    OreBarChart(const QString &label, const std::vector<records::ChartBar> &bars, const QColor &from, const QColor &to,
                bool loading, QWidget *parent = nullptr);

    // Changes what differs: the same bars leave the chart untouched.
    void setBars(const std::vector<records::ChartBar> &bars, bool loading);

    [[nodiscard]] const QStringList &categories() const { return m_categories; }
    [[nodiscard]] QStringList annotations() const;
    [[nodiscard]] double axisMaximum() const { return m_axisMaximum; }
    [[nodiscard]] bool isLoading() const { return m_loading; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BusySpinner *m_spinner;
    AnnotatedChart *m_chart;
    QScrollArea *m_scroll;
    std::vector<records::ChartBar> m_bars;
    bool m_filled = false;
    QStringList m_categories;
    double m_axisMaximum = 1;
    bool m_loading = false;
};

// A small card: an upper-case caption over a bold value that shrinks before it is cut.
class StatCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)

public:
    StatCard(const QString &label, const QString &value, QWidget *parent = nullptr);
    void setContent(const QString &label, const QString &value);
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    QString m_value;
};

// A contributor's capsule in the contributor's colour: the round portrait (the symbol
// in that colour while it loads or when it cannot be had) and the name.
class CharacterMiningBadge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CharacterMiningBadge)

public:
    // Without `images` only the symbol shows.
    CharacterMiningBadge(ImageLoader *images, records::EVECharacter character, const QColor &colour,
                         QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageLoader *m_images;
    records::EVECharacter m_character;
    QColor m_colour;
};

} // namespace views
