#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "records/CharacterRecords.h"

class QTimer;
class QToolButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

class BusySpinner;

// "Refresh", or "Wait <n>s" while the character's manual-refresh cooldown runs.
[[nodiscard]] QString refreshTitle(bool canRefresh, qint64 secondsRemaining);

// A data screen's refresh control: a small spinner while the screen's loads run, else
// a "Refresh" button that is disabled and counts down during the character's
// cooldown. The countdown is looked at again every second while it runs and once
// more when it ends, so the button comes back without any data changing. Pressing it
// records the cooldown and calls `onRefresh`, which starts the loads.
class RefreshControl final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefreshControl)

public:
    // `isLoading` reads the observed loading flags of the screen's loads.
    RefreshControl(app::AppState &state, std::function<bool(qint64 characterID)> isLoading,
                   std::function<void(const records::EVECharacter &)> onRefresh, QWidget *parent = nullptr);
    ~RefreshControl() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] QToolButton *button() const { return m_button; }
    [[nodiscard]] BusySpinner *spinner() const { return m_spinner; }

private:
    void render();

    app::AppState &m_state;
    std::function<bool(qint64)> m_isLoading;
    std::function<void(const records::EVECharacter &)> m_onRefresh;
    records::EVECharacter m_character;
    QToolButton *m_button;
    BusySpinner *m_spinner;
    QTimer *m_countdown;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
