#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "records/PlanRecords.h"

class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {
class SearchRow;
}

namespace views::plans {

class FittingImportSheet;
class PlansListModel;

// The Plans tab of a character: its skill plans, the latest edited first, filtered by
// name, each with its step count, edit time and training time. Plans are created,
// opened in their editor window, renamed, copied to another signed-in character,
// deleted, and made from a pasted ship fitting. The store is read on every render,
// so a plan saved anywhere shows at once; the tab keeps no copy of the plans.
class PlansView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlansView)

public:
    explicit PlansView(app::AppState &state, QWidget *parent = nullptr);
    ~PlansView() override;

    void setCharacter(const records::EVECharacter &character);

    // What the tab's commands run.
    void createNewPlan();
    void openPlan(const records::SkillPlan &plan);
    void beginRename(const records::SkillPlan &plan);
    void commitRename();
    void beginDelete(const records::SkillPlan &plan);
    void confirmDelete();
    void copyPlan(const records::SkillPlan &plan, const records::EVECharacter &target);
    void beginFittingImport();
    void importFitting();

    // For tests.
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] bool showsNoResults() const;
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] const QList<records::SkillPlan> &shownPlans() const;
    [[nodiscard]] QPushButton *newPlanButton() const { return m_newPlan; }
    [[nodiscard]] QPushButton *importButton() const { return m_importFitting; }
    [[nodiscard]] QPushButton *emptyStateNewPlanButton() const { return m_emptyNewPlan; }
    // The row's context menu, as a secondary click opens it; the caller owns it.
    [[nodiscard]] QMenu *contextMenu(const records::SkillPlan &plan);
    [[nodiscard]] FittingImportSheet *fittingSheet() const;
    [[nodiscard]] QDialog *renameAlert() const { return m_renameAlert; }
    [[nodiscard]] QLineEdit *renameField() const { return m_renameField; }
    [[nodiscard]] QMessageBox *deleteAlert() const { return m_deleteAlert; }
    [[nodiscard]] QMessageBox *unmatchedAlert() const { return m_unmatchedAlert; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void showContextMenu(const QPoint &position);
    void showUnmatched(const QStringList &names);
    [[nodiscard]] QWidget *buildToolbar();
    [[nodiscard]] QWidget *buildEmptyState();
    [[nodiscard]] QWidget *buildListPage();

    app::AppState &m_state;
    records::EVECharacter m_character;
    // The sheet's option, kept from one opening to the next.
    bool m_levelOneToFour = true;
    std::optional<records::SkillPlan> m_renameTarget;
    std::optional<records::SkillPlan> m_deleteTarget;

    QPushButton *m_newPlan = nullptr;
    QPushButton *m_importFitting = nullptr;
    QPushButton *m_emptyNewPlan = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_listPages = nullptr;
    SearchRow *m_search = nullptr;
    QListView *m_list = nullptr;
    PlansListModel *m_model = nullptr;
    QWidget *m_noResults = nullptr;
    QPointer<FittingImportSheet> m_sheet;
    QPointer<QDialog> m_renameAlert;
    QPointer<QLineEdit> m_renameField;
    QPointer<QMessageBox> m_deleteAlert;
    QPointer<QMessageBox> m_unmatchedAlert;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views::plans
