#pragma once

#include <vector>

#include <QColor>
#include <QWidget>

namespace views {

// A small donut of sectors proportional to their values, drawn by hand: chart
// widgets bring margins, backgrounds and animations that do not fit 56 to 80 points.
// Sectors with a value that is not above 0 take no angle; with nothing to draw the
// ring stays empty.
class RingChart final : public QWidget
{
    Q_OBJECT

public:
    struct Sector
    {
        double value = 0;
        QColor colour;
    };

    // `innerRatio` of the outer radius is left open; `inset` points separate
    // neighbouring sectors; `cornerRadius` rounds each sector's corners.
    RingChart(int side, double innerRatio, double inset, double cornerRadius, QWidget *parent = nullptr);

    void setSectors(std::vector<Sector> sectors);
    [[nodiscard]] const std::vector<Sector> &sectors() const { return m_sectors; }
    [[nodiscard]] QSize sizeHint() const override { return {m_side, m_side}; }

    // The sweep of each sector in degrees, in sector order, before insets; for tests.
    [[nodiscard]] std::vector<double> sweeps() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
    double m_innerRatio;
    double m_inset;
    double m_cornerRadius;
    std::vector<Sector> m_sectors;
};

} // namespace views
