#pragma once

#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include "views/global/GlobalTrainingData.h"
#include "views/kit/KeyedRows.h"

class QStackedWidget;
class QTableView;
class QTimer;

namespace app {
class AppState;
}

namespace views {
class ScreenObserver;
class BusySpinner;
class ImageLoader;
} // namespace views

namespace global {

using TrainingTableBase = views::KeyedRowsModel<TrainingRow, QAbstractTableModel>;

// The training table's cells: portrait and name, the dot before a skill in training,
// and quieter text for what is idle, paused or zero. Rows are matched by character
// across updates, so a re-sort moves them with the current row and selection.
class TrainingTableModel final : public TrainingTableBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrainingTableModel)

public:
    explicit TrainingTableModel(views::ImageLoader *images, QObject *parent = nullptr);

    void setRows(std::vector<TrainingRow> rows);

    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QPointer<views::ImageLoader> m_images;
};

// The "Training" tab of the global statistics: one row per signed-in character with
// the skill in training, the time left, the queue length and the skill points,
// sortable by every column. Showing it loads the skills of characters whose queue was
// never loaded; a minute's tick keeps the countdowns current.
class GlobalTrainingTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalTrainingTab)

public:
    explicit GlobalTrainingTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalTrainingTab() override;

    [[nodiscard]] const std::vector<TrainingSortKey> &sortOrder() const { return m_sortOrder; }
    [[nodiscard]] QTableView *table() const { return m_table; }
    [[nodiscard]] TrainingTableModel *model() const { return m_model; }
    [[nodiscard]] bool showsNoCharacters() const;
    [[nodiscard]] bool showsSpinner() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    // Shares the table's width among the columns by what their cells and titles need.
    void fitColumns();
    void headerClicked(int section);

    app::AppState &m_state;
    std::vector<TrainingSortKey> m_sortOrder = initialTrainingSort();
    views::BusySpinner *m_spinner;
    QStackedWidget *m_pages;
    QTableView *m_table;
    TrainingTableModel *m_model;
    QTimer *m_tick;
    std::unique_ptr<views::ScreenObserver> m_observer;
};

} // namespace global
