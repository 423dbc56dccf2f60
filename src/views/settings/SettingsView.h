#pragma once

#include <QTabWidget>

namespace app {
class AppState;
}

namespace views::settings {

class GeneralSettingsTab;

// The settings window's content: the general, capital-price and global-statistics
// tabs. Each tab has its own size; the window keeps the height of the tallest, so it
// does not jump as the tabs are switched.
class SettingsView final : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)

public:
    explicit SettingsView(app::AppState &state, QWidget *parent = nullptr);

    [[nodiscard]] GeneralSettingsTab *generalTab() const { return m_general; }
    // The size of the tab shown, in points.
    [[nodiscard]] QSize currentTabSize() const;

signals:
    void tabSizeChanged();

private:
    void fitToTab();

    GeneralSettingsTab *m_general = nullptr;
};

} // namespace views::settings
