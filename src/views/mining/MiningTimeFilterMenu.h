#pragma once

#include <QFrame>
#include <QToolButton>

#include "records/MiningRules.h"
#include "views/mining/MiningLedgerModel.h"

class QDateEdit;
class QPushButton;

namespace views {

// The two date pickers of a custom range, in a popup under the menu button. A click
// outside closes it like Cancel: nothing is written, the edits stay in the menu.
class CustomRangePopover final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomRangePopover)

public:
    // The pickers end at today, taken now.
    CustomRangePopover(const QDateTime &start, const QDateTime &end, const QDateTime &now, QWidget *parent = nullptr);

    [[nodiscard]] QDateEdit *startEdit() const { return m_start; }
    [[nodiscard]] QDateEdit *endEdit() const { return m_end; }
    [[nodiscard]] QPushButton *applyButton() const { return m_apply; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void startEdited(const QDate &date);
    void endEdited(const QDate &date);
    void applied();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QDateEdit *m_start;
    QDateEdit *m_end;
    QPushButton *m_cancel;
    QPushButton *m_apply;
};

// The calendar button naming the range, with the five presets and "Custom Range…".
// It edits a range the host owns: the host sets it, the menu reports each change.
class MiningTimeFilterMenu final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MiningTimeFilterMenu)

public:
    MiningTimeFilterMenu(const QDateTime &now, QWidget *parent = nullptr);

    void setRange(const records::MiningTimeRange &range);
    [[nodiscard]] const records::MiningTimeRange &range() const { return m_range; }
    [[nodiscard]] const MiningTimeMenuModel &model() const { return m_model; }
    // Opens the popover as "Custom Range…" does.
    void openCustomRange();
    [[nodiscard]] CustomRangePopover *popover() const { return m_popover; }

Q_SIGNALS:
    void rangeChanged(const records::MiningTimeRange &range);

private:
    void write(const records::MiningTimeRange &range);
    void updateChecks();

    records::MiningTimeRange m_range;
    MiningTimeMenuModel m_model;
    CustomRangePopover *m_popover = nullptr;
};

} // namespace views
