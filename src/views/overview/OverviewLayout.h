#pragma once

#include <vector>

#include <QWidget>

class QGridLayout;

namespace views {

// The overview's card grid: one column until it is 760 points wide, two from there,
// filled row by row. Re-flows itself whenever its own width crosses that line.
class OverviewCardGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewCardGrid(QWidget *parent = nullptr);
    void setCards(std::vector<QWidget *> cards);
    [[nodiscard]] int columns() const { return m_columns; }
    // As narrow as one column needs, whatever the present column count: otherwise
    // two columns would hold the grid at their width and it could never re-flow.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int columns);

    QGridLayout *m_grid;
    std::vector<QWidget *> m_cards;
    int m_columns = 0;
};

// Shows the first of two rows that fits its width: the full row, else the compact
// one. Its minimum is the compact row's width, so a layout may shrink it that far.
class OverviewFitRow final : public QWidget
{
    Q_OBJECT

public:
    OverviewFitRow(QWidget *full, QWidget *compact, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool showsFull() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose();

    QWidget *m_full;
    QWidget *m_compact;
};

} // namespace views
