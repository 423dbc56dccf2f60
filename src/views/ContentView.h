#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

// The main window's root: runs the start-up sequence once (snapshot restore, static
// data, the first refresh), checks every minute whether the automatic refresh is
// due, and shows the application-wide alert while `showError` is set.
class ContentView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentView)

public:
    explicit ContentView(app::AppState &state, QWidget *parent = nullptr);
    ~ContentView() override;

private:
    void render();
    void showAlertIfRaised();
    void checkAutoRefresh();
    QCoro::Task<> startUp();

    app::AppState &m_state;
    QListWidget *m_list;
    QLabel *m_empty;
    QPushButton *m_add;
    QPushButton *m_refreshAll;
    QTimer *m_timer;
    std::unique_ptr<common::Observer> m_observer;
    std::unique_ptr<common::Observer> m_alertObserver;
    bool m_alertOpen = false;
    bool m_didColdLaunch = false;
};

} // namespace views
