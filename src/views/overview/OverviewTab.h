#pragma once

#include <memory>

#include <QWidget>

#include "records/CharacterRecords.h"

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace app {
class AppState;
}

namespace views {

class RefreshControl;
class ScreenObserver;
class OverviewCardGrid;

// The "Bio" tab of a character: header, capability badges, the Skills, Active Ship,
// Wealth and Evermarks cards, implants and jump clones, and the identity card, with
// the character's Refresh control above. Redrawn whenever what it read from AppState
// changes and once a minute while shown, so countdowns follow the clock. Loads the
// character's information and skills when it is shown, or handed another character,
// without any loaded yet.
class OverviewTab final : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewTab(app::AppState &state, QWidget *parent = nullptr);
    ~OverviewTab() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] const records::EVECharacter &character() const { return m_character; }

    // The Refresh control, for a window that wants it in its own toolbar; it stays
    // at the top of the page otherwise.
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void loadIfNeeded();
    void fillPage(QVBoxLayout *layout);
    [[nodiscard]] QWidget *buildHeader(const records::EVECharacter &live);
    [[nodiscard]] QWidget *buildBadgeRow();

    app::AppState &m_state;
    records::EVECharacter m_character;
    RefreshControl *m_refresh;
    QScrollArea *m_scroll;
    QWidget *m_page;
    QTimer *m_tick;
    bool m_clonesExpanded = false;
    std::unique_ptr<ScreenObserver> m_observer;
};

} // namespace views
