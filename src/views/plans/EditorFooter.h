#pragma once

#include <optional>

#include <QWidget>

#include "planning/PlanEditing.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QSpinBox;

namespace views::plans {

// The bar under the plan editor's steps: the plan's total training time with the
// injectors that would buy its skill points, the attribute assumptions (implants,
// accelerator, the days a bonus remap must save) and the character's current
// mapping. Holds no state: the editor sets its inputs and hears every edit.
class EditorFooter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorFooter)

public:
    explicit EditorFooter(QWidget *parent = nullptr);

    void setInputs(double totalSeconds, const records::AttributeSet &base,
                   const records::AttributeSet &detectedImplantBonus, qint64 bonusRemapsAvailable,
                   const std::optional<planning::InjectorBudget> &injectorBudget,
                   const planning::EditorAssumptions &assumptions, qint64 bonusRemapThresholdDays);

    // For tests.
    [[nodiscard]] QLabel *totalLabel() const { return m_total; }
    [[nodiscard]] QWidget *injectorRow() const { return m_injectorRow; }
    [[nodiscard]] QLabel *injectorCounts() const { return m_injectorCounts; }
    [[nodiscard]] QLabel *injectorExcess() const { return m_injectorExcess; }
    [[nodiscard]] QCheckBox *implantsSwitch() const { return m_implants; }
    [[nodiscard]] QComboBox *presetMenu() const { return m_preset; }
    [[nodiscard]] QCheckBox *acceleratorSwitch() const { return m_accelerator; }
    [[nodiscard]] QComboBox *acceleratorMenu() const { return m_grade; }
    [[nodiscard]] QSpinBox *thresholdStepper() const { return m_threshold; }
    [[nodiscard]] QWidget *thresholdGroup() const { return m_thresholdGroup; }
    [[nodiscard]] QLabel *availableLabel() const { return m_available; }
    [[nodiscard]] QString pillText(int index) const;

signals:
    void assumptionsEdited(const planning::EditorAssumptions &assumptions);
    void thresholdEdited(qint64 days);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] planning::EditorAssumptions shownAssumptions() const;

    QLabel *m_total;
    QWidget *m_injectorRow;
    QLabel *m_injectorCounts;
    QLabel *m_injectorDot;
    QLabel *m_injectorExcess;
    QCheckBox *m_implants;
    QComboBox *m_preset;
    QCheckBox *m_accelerator;
    QComboBox *m_grade;
    QWidget *m_thresholdGroup;
    QSpinBox *m_threshold;
    QLabel *m_available;
    QList<QLabel *> m_pillBases;
    QList<QLabel *> m_pillBonuses;
    QList<QLabel *> m_pillLabels;
    bool m_updating = true; // until built, and while inputs are shown
};

} // namespace views::plans
