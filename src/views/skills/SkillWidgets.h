#pragma once

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "views/kit/ScreenParts.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {
class BusySpinner;
}

namespace views::skills {

// A small label above its value ("Total SP" over "12,345,678 SP").
class LabeledValue final : public QWidget
{
public:
    LabeledValue(const QString &label, QWidget *parent = nullptr);
    void setValue(const QString &value);
    [[nodiscard]] QString value() const;

private:
    QLabel *m_label;
    QLabel *m_value;
};

// A capsule button of a level filter: accent with white text while selected.
class FilterPill final : public QAbstractButton
{
public:
    FilterPill(const QString &label, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};

// The Refresh control of a character's skill tabs: a small spinner while the
// character's skills load, otherwise "Refresh", or "Wait 42s" (disabled) during the
// manual-refresh cooldown. The label is worked out when the tab is drawn; no timer
// redraws it. A click records the manual refresh and starts the skills load, which
// runs to its end even when the tab goes away.
class SkillsRefreshBar final : public QWidget
{
public:
    SkillsRefreshBar(app::AppState &state, QWidget *parent = nullptr);
    void setCharacter(const records::EVECharacter &character) { m_character = character; }
    // Reads the loading flag and the cooldown (call inside the tab's render).
    void render();
    [[nodiscard]] QToolButton *button() const { return m_button; }
    [[nodiscard]] BusySpinner *spinner() const { return m_spinner; }

private:
    app::AppState &m_state;
    records::EVECharacter m_character;
    QToolButton *m_button;
    BusySpinner *m_spinner;
};

// Starts the character's skills load without waiting for it; AppState is the
// context, so the load runs to its end whatever happens to the view.
void startSkillsLoad(app::AppState &state, const records::EVECharacter &character);


} // namespace views::skills
