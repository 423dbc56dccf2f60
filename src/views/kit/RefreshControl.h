#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "records/CharacterRecords.h"

class QDateTime;
class QLabel;
class QLocale;
class QStackedLayout;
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

// A per-character data tab's one refresh button under the 60-second manual cooldown:
// a spinner while the load runs, else "Refresh", or a disabled "Wait <n>s".
struct RefreshButtonState
{
    bool busy = false;
    QString title;
    bool enabled = false;

    friend bool operator==(const RefreshButtonState &, const RefreshButtonState &) = default;
};
[[nodiscard]] RefreshButtonState refreshButtonState(bool loading, bool canRefresh, qint64 secondsRemaining);

// What a refresh asked for during the game's API's wait says: until when (local time,
// with seconds and the zone, in the locale's form), and that `what` (e.g. "Refresh All")
// runs then.
[[nodiscard]] QString heldRefreshText(const QDateTime &until, const QLocale &locale, const QString &what);

// The one refresh control of the character screens. It follows what it reads from
// AppState, and looks again each second of the cooldown (its timer "refreshCountdown"),
// since nothing observed changes when it runs out. A press records the refresh and
// starts the load without waiting for it; the load runs to its end even when the tab
// goes away. Pressed while the game's API asks to wait, it sends nothing and says until
// when; the refresh runs when the wait ends.
class RefreshControl final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefreshControl)

public:
    using IsLoading = std::function<bool(const app::AppState &, qint64 characterID)>;
    using Load = std::function<QCoro::Task<>(app::AppState &, records::EVECharacter)>;

    // what names the data the load refreshes; controls that load the same data share it.
    RefreshControl(app::AppState &state, QString what, IsLoading isLoading, Load load, QWidget *parent = nullptr);
    ~RefreshControl() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] QToolButton *button() const { return m_button; }
    [[nodiscard]] BusySpinner *spinner() const { return m_spinner; }
    [[nodiscard]] QLabel *waitLabel() const { return m_wait; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void press();
    void reserveWidestTitle();

    app::AppState &m_state;
    QString m_what;
    IsLoading m_isLoading;
    Load m_load;
    records::EVECharacter m_character;
    QLabel *m_wait;
    QToolButton *m_button;
    BusySpinner *m_spinner;
    // The button, or the spinner while the load runs.
    QStackedLayout *m_slot = nullptr;
    QTimer *m_cooldownTick;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
