#pragma once

#include <memory>

#include <QDateTime>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "views/industry/ListScreen.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/RefreshControl.h"

class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace app {
class AppState;
}
namespace common {
class Observer;
}

namespace views {

class EmptyStatePanel;

// The frame of the character's industry, colony and mining screens: a toolbar with
// the refresh control, then a busy page while the first load runs with nothing held,
// an empty panel when nothing is held, or the screen's own content. Coming on screen
// loads only when nothing is held for the character. A screen with a clock advances
// `now` every 30 seconds and hands it on through `tick`.
class CharacterListScreen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CharacterListScreen)

public:
    struct Config
    {
        QString loadingText;
        QString emptySymbol;
        QString emptyTitle;
        QString emptyDescription;
        QString refreshName; // what the loader refreshes (RefreshControl)
        RefreshControl::Load loader;
        RefreshControl::IsLoading loading;
        bool hasClock = false;
    };

    ~CharacterListScreen() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] const records::EVECharacter &character() const { return m_character; }
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }
    [[nodiscard]] ListDisplay display() const { return m_display; }
    [[nodiscard]] const QDateTime &now() const { return m_now; }
    // Moves the screen's clock as its timer would.
    void advanceTo(const QDateTime &now);

protected:
    CharacterListScreen(app::AppState &state, Config config, QWidget *parent);

    // Builds the content once; the frame owns it.
    void setContent(QWidget *content);
    // Content of a filtered list: the header, a divider and the list, or the message
    // when no row passes. A search re-renders.
    [[nodiscard]] QWidget *filteredListContent(FilterHeader *header, const QString &noMatch, QListView *list);
    // Shows the list, or the message when no row passes.
    void showRows(bool any);
    // Re-renders now (a filter changed).
    void rerender();
    [[nodiscard]] app::AppState &state() const { return m_state; }

    // Read inside the observation scope: whether anything is held for the character.
    [[nodiscard]] virtual bool holdsData() const = 0;
    // Shows the held data; called only in the list state, inside the scope.
    virtual void renderContent() = 0;
    // Called on every render whatever the state, after the content (sheets that must
    // close when the data goes).
    virtual void renderAlways() {}
    // The clock moved; the default re-renders.
    virtual void tick();

    void showEvent(QShowEvent *event) override;

private:
    void render();
    void loadIfNeeded();

    app::AppState &m_state;
    Config m_config;
    records::EVECharacter m_character;
    QDateTime m_now;
    ListDisplay m_display = ListDisplay::Empty;
    RefreshControl *m_refresh;
    QStackedWidget *m_stack;
    QWidget *m_content = nullptr;
    QStackedWidget *m_rowStack = nullptr;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
