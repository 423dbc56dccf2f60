#pragma once

#include <QWidget>

#include "app/CharacterRecords.h"

namespace app {
class AppState;
}

namespace views {

// The "Bio" tab of a character: header, badges and the overview cards.
class OverviewTab final : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewTab(app::AppState &state, QWidget *parent = nullptr);
    void setCharacter(const app::EVECharacter &character);

private:
    app::AppState &m_state;
    app::EVECharacter m_character;
};

} // namespace views
