#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "views/shell/SidebarItems.h"

class QLabel;
class QListView;
class QMenu;
class QMessageBox;
class QTimer;
class QToolButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

class EmptyStatePanel;
class SidebarDelegate;
class SidebarModel;

// The main window's sidebar: the character list in the chosen order, the registered
// corporations and the global statistics entry, with the commands that add characters
// and corporations, refresh all characters and, per row, refresh or remove one. It keeps
// no data: every render derives the rows from the state, and the selection it shows
// belongs to the window (setSelection / selectionChanged).
class SidebarListView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarListView)

public:
    explicit SidebarListView(app::AppState &state, QWidget *parent = nullptr);
    ~SidebarListView() override;

    [[nodiscard]] const std::optional<SidebarSelection> &selection() const { return m_selection; }
    // Shows the selection without announcing it.
    void setSelection(std::optional<SidebarSelection> selection);

    // For tests and the window: the parts a user acts on.
    [[nodiscard]] SidebarModel &model() const { return *m_model; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] QToolButton *addButton() const { return m_add; }
    [[nodiscard]] QToolButton *refreshAllButton() const { return m_refreshAll; }
    // Says until when a "Refresh All" waits for the game's API; hidden otherwise.
    [[nodiscard]] QLabel *heldRefreshLabel() const { return m_heldRefresh; }
    [[nodiscard]] EmptyStatePanel *emptyPanel() const { return m_empty; }
    // The context menu of a row, built as the user would get it; nullptr for rows without one.
    [[nodiscard]] QMenu *contextMenuFor(int row, QWidget *parent);

    void render();

Q_SIGNALS:
    // The user chose a row, or removed the selected character.
    void selectionChanged();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAddMenu();
    void showContextMenu(const QPoint &position);
    void userSelected();
    void showSyncError(qint64 characterID);
    void removeCharacter(const records::EVECharacter &record);
    void placeEmptyPanel();
    void updateRowsWhere(const std::function<bool(const SidebarRow &)> &shows);
    // Fills in each row's status, following it from now on for the rows new to the
    // list and no longer for the rows gone.
    void followRowStatus(std::vector<SidebarRow> &rows);
    void showRowStatus(const SidebarSelection &owner);
    void runSpinnerWhileBusy();

    // A row's status is followed on its own: a load starting or ending for one
    // character changes that row, without the list being derived again.
    using RowWatchKey = std::pair<std::size_t, qint64>; // selection case, id
    struct RowWatch
    {
        SidebarRowStatus status;
        std::unique_ptr<common::Observer> observer;
    };
    [[nodiscard]] static RowWatchKey rowWatchKey(const SidebarSelection &owner)
    {
        return {owner.caseIndex(), owner.id()};
    }

    app::AppState &m_state;
    std::optional<SidebarSelection> m_selection;
    SidebarModel *m_model;
    SidebarDelegate *m_delegate;
    QListView *m_list;
    QLabel *m_title;
    QToolButton *m_add;
    QToolButton *m_refreshAll;
    QLabel *m_heldRefresh;
    EmptyStatePanel *m_empty;
    QTimer *m_spinner;
    QTimer *m_cooldown;
    int m_spinnerPhase = 0;
    bool m_applyingSelection = false;
    QPointer<QMessageBox> m_syncError;
    std::unique_ptr<common::Observer> m_syncErrorObserver;
    std::map<RowWatchKey, RowWatch> m_rowWatches;
    // Last, so that it is destroyed first and never renders into a half-destroyed view.
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
