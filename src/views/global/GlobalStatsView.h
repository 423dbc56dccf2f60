#pragma once

#include <vector>

#include <QString>
#include <QWidget>

class QTabWidget;

namespace app {
class AppState;
}

namespace global {

// The "Global Stats" page: the ten overview tabs over every character and included
// corporation. It holds no state of its own; each tab reads the application state,
// starts its own loads when shown, and starts on "Wealth".
class GlobalStatsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalStatsView)

public:
    explicit GlobalStatsView(app::AppState &state, QWidget *parent = nullptr);

    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }

    struct TabEntry
    {
        QString label;
        QString symbol;
    };
    // The tabs in their order, with their symbols.
    [[nodiscard]] static const std::vector<TabEntry> &tabEntries();

private:
    QTabWidget *m_tabs;
};

} // namespace global
