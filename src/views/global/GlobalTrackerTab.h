#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "records/WealthRecords.h"
#include "views/global/TrackerSeries.h"

class QComboBox;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace app {
class AppState;
}

namespace views {
class ScreenObserver;
class SegmentedControl;
}

namespace global {

class LegendList;
class TrackerChart;

// The daily wealth history as a chart: all owners summed, one owner, or every owner
// side by side, each as a solid assets line and a dashed wallet line, over a chosen
// range. The history is read once per range, grouping or new snapshot; following the
// pointer only looks up what was read.
class GlobalTrackerTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalTrackerTab)

public:
    explicit GlobalTrackerTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalTrackerTab() override;

    [[nodiscard]] records::TrackerRange range() const { return m_range; }
    void setRange(records::TrackerRange range);
    [[nodiscard]] const TrackerGrouping &grouping() const { return m_grouping; }
    void setGrouping(const TrackerGrouping &grouping);
    [[nodiscard]] std::optional<qint64> selectedDate() const { return m_selected; }
    [[nodiscard]] const TrackerFigures &figures() const { return m_figures; }
    // How many times the history was read, so a test can tell that hovering reads nothing.
    [[nodiscard]] int historyReads() const { return m_historyReads; }
    // The history is read behind the database's writes: true until the latest read shows.
    [[nodiscard]] bool isReading() const { return m_shown != m_reading; }

    [[nodiscard]] QComboBox *viewPicker() const { return m_viewPicker; }
    [[nodiscard]] views::SegmentedControl *rangePicker() const { return m_rangePicker; }
    [[nodiscard]] TrackerChart *chart() const { return m_chart; }
    [[nodiscard]] QWidget *legend() const { return m_legend; }
    [[nodiscard]] bool showsEmptyState() const;

protected:
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void render();
    // Works out the figures of the history read last, for the current grouping.
    void showHistory();
    void rebuildViewPicker();
    void updateLegend();
    void fillStyleKey();
    void pointAt(qint64 moment);
    void clearPointer();
    void showSelection();

    app::AppState &m_state;
    records::TrackerRange m_range = records::TrackerRange::Month;
    TrackerGrouping m_grouping = TrackerGrouping::perOwner();
    std::optional<qint64> m_selected;
    std::vector<records::WealthPoint> m_history;
    TrackerFigures m_figures;
    int m_historyReads = 0;
    // Only the latest read shows: an earlier one may land after it.
    quint64 m_reading = 0;
    quint64 m_shown = 0;

    QComboBox *m_viewPicker;
    views::SegmentedControl *m_rangePicker;
    QStackedWidget *m_content;
    TrackerChart *m_chart;
    QWidget *m_legend;
    // With all owners summed or one owner: the assets and wallet lines' key.
    LegendList *m_totalsKey;
    // Per owner: the owners' key (scrolling from nine owners on), a divider and the
    // line styles' key.
    QWidget *m_ownersPart;
    QVBoxLayout *m_ownersHolder;
    LegendList *m_ownerKey;
    QScrollArea *m_ownerScroll = nullptr;
    QWidget *m_styleKey;
    QStringList m_viewTitles;
    std::unique_ptr<views::ScreenObserver> m_observer;
};

} // namespace global
