#pragma once

#include <memory>

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QVBoxLayout;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views::settings {

// The third settings tab: whether corporations count in the global views, and which.
// The chosen IDs stay stored while corporations are left out, so switching them back
// on restores the same selection.
class GlobalStatsSettingsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalStatsSettingsTab)

public:
    explicit GlobalStatsSettingsTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalStatsSettingsTab() override;

private:
    void render();

    app::AppState &m_state;
    QCheckBox *m_include = nullptr;
    QGroupBox *m_corporations = nullptr;
    QVBoxLayout *m_corporationList = nullptr;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views::settings
