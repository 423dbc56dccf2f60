#pragma once

#include <functional>

#include <QDialog>

#include "views/plans/OptimizationSheetTexts.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace views::plans {

// The optimiser's proposal: its segments with mappings and remaps, the time before
// and after, and Apply or Cancel. Computes nothing and writes nothing itself: Apply
// hands over to `onApply`. When that refuses a suggestion made for an earlier state
// of the plan, the sheet says so and offers to run the optimiser again instead.
class OptimizationSuggestionSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OptimizationSuggestionSheet)

public:
    OptimizationSuggestionSheet(OptimizationSnapshot snapshot, std::function<ApplyOutcome()> onApply,
                                std::function<void()> onRunAgain, QWidget *parent = nullptr);

    [[nodiscard]] const OptimizationSnapshot &snapshot() const { return m_snapshot; }

    // For tests.
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] QLabel *summaryLabel() const { return m_summary; }
    [[nodiscard]] QPushButton *applyButton() const { return m_apply; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] QLabel *staleNote() const { return m_staleNote; }
    [[nodiscard]] QLabel *savedLabel() const { return m_saved; }
    [[nodiscard]] QWidget *midPlanRow() const { return m_midPlan; }

private:
    void applyClicked();

    OptimizationSnapshot m_snapshot;
    std::function<ApplyOutcome()> m_onApply;
    std::function<void()> m_onRunAgain;
    QLabel *m_title;
    QLabel *m_summary;
    QLabel *m_saved = nullptr;
    QWidget *m_midPlan = nullptr;
    QLabel *m_staleNote;
    QPushButton *m_apply;
    QPushButton *m_cancel;
    bool m_stale = false;
};

} // namespace views::plans
