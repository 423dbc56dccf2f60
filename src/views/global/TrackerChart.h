#pragma once

#include <optional>
#include <vector>

#include <QChartView>

#include "views/global/TrackerSeries.h"

class QCategoryAxis;
class QFrame;
class QLineSeries;
class QGraphicsLineItem;
class QVBoxLayout;

namespace global {

// The tracker's chart: one line per series (wallet lines dashed), round amounts on the
// y axis in the chart's own short form, local calendar days on the x axis, and a rule
// with a read-out box at the selected date. The pointer is followed with mouse
// tracking and reported as a time; the owner of the chart snaps it to a data date.
class TrackerChart final : public QChartView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackerChart)

public:
    explicit TrackerChart(QWidget *parent = nullptr);

    // Lines that keep their place keep their series, and take new points, names or
    // pens only where these differ; the same lines again change nothing.
    void setLines(const std::vector<TrackerLine> &lines);
    // How many series were made so far; for tests.
    [[nodiscard]] int seriesMade() const { return m_seriesMade; }
    // The rule and read-out at `date`, or none.
    void setSelection(std::optional<qint64> date, const TrackerSelection &selection);

    [[nodiscard]] QCategoryAxis *amountAxis() const { return m_amounts; }
    [[nodiscard]] QCategoryAxis *dateAxis() const { return m_days; }
    [[nodiscard]] QFrame *readout() const { return m_readout; }
    // Where on the widget a date and amount are drawn; for tests driving the pointer.
    [[nodiscard]] QPoint positionOf(qint64 date, double amount) const;

Q_SIGNALS:
    void pointerMoved(qint64 date);
    void pointerLeft();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSelection();
    void fillReadout(qint64 date, const TrackerSelection &selection);

    QCategoryAxis *m_amounts;
    QCategoryAxis *m_days;
    QGraphicsLineItem *m_rule;
    QFrame *m_readout;
    QVBoxLayout *m_readoutLayout;
    std::optional<qint64> m_selected;
    // The lines shown, one series each in the same order.
    std::vector<TrackerLine> m_lines;
    std::vector<QLineSeries *> m_series;
    bool m_drawn = false;
    int m_seriesMade = 0;
};

} // namespace global
