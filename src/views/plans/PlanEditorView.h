#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMessageBox;
class QStackedWidget;
class QToolButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {
class BusySpinner;
}

namespace views::plans {

class EditorFooter;
class OptimizationSuggestionSheet;
class PlanEditorController;
class PlanNameField;
class PlanStepsPane;
class SkillBrowserPane;

// The content of a plan's editor window: the plan's name and character, the skill
// browser beside the steps with their remap markers, the footer with totals and
// assumptions, and the toolbar (plan text, queue import, optimisation). "No Plan
// Selected" without a plan identifier, a spinner until the plan and its character
// are found. The plan is loaded when the view is first shown.
class PlanEditorView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanEditorView)

public:
    PlanEditorView(app::AppState &state, std::optional<QUuid> planID, QWidget *parent = nullptr);
    // For tests: the controller's static data from elsewhere.
    PlanEditorView(app::AppState &state, PlanEditorController *controller, QWidget *parent = nullptr);
    ~PlanEditorView() override;

    enum class Page { NoPlan, Loading, Editor, Deleted };

    [[nodiscard]] PlanEditorController &controller() const { return *m_controller; }
    [[nodiscard]] Page page() const;
    [[nodiscard]] SkillBrowserPane *browser() const { return m_browser; }
    [[nodiscard]] PlanStepsPane *steps() const { return m_steps; }
    [[nodiscard]] EditorFooter *footer() const { return m_footer; }
    [[nodiscard]] QLineEdit *nameField() const;
    [[nodiscard]] QLabel *characterLabel() const { return m_characterName; }
    [[nodiscard]] QToolButton *clipboardButton() const { return m_clipboard; }
    [[nodiscard]] QAction *copyAction() const { return m_copy; }
    [[nodiscard]] QAction *pasteAction() const { return m_paste; }
    [[nodiscard]] QToolButton *importQueueButton() const { return m_importQueue; }
    [[nodiscard]] QToolButton *optimizeButton() const { return m_optimize; }
    [[nodiscard]] QWidget *optimizingIndicator() const { return m_optimizing; }
    [[nodiscard]] OptimizationSuggestionSheet *sheet() const;
    // The alert after a paste that added nothing, while it is open.
    [[nodiscard]] QMessageBox *pasteAlert() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    // Each part of the window redraws on its own, after what it read changed: the
    // name typed in the header does not touch the browser, a selection nothing.
    void renderFrame();
    void showPage(int index);
    void renderBrowser();
    void renderPlan();
    void renderToolbar();
    void presentSheet();
    void pastePlan();
    [[nodiscard]] QWidget *buildToolbar();
    [[nodiscard]] QWidget *buildHeader();

    app::AppState &m_state;
    PlanEditorController *m_controller;
    bool m_loaded = false;
    QStackedWidget *m_pages = nullptr;
    PlanNameField *m_name = nullptr;
    QLabel *m_characterName = nullptr;
    SkillBrowserPane *m_browser = nullptr;
    PlanStepsPane *m_steps = nullptr;
    EditorFooter *m_footer = nullptr;
    QToolButton *m_clipboard = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QToolButton *m_importQueue = nullptr;
    QToolButton *m_optimize = nullptr;
    QWidget *m_optimizing = nullptr;
    QPointer<OptimizationSuggestionSheet> m_sheet;
    QPointer<QMessageBox> m_pasteAlert;
    std::vector<std::unique_ptr<common::Observer>> m_observers;
};

} // namespace views::plans
