#pragma once

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "views/kit/ScreenParts.h"

class QLabel;
class QStackedWidget;

namespace app {
class AppState;
}

namespace views {
class RefreshControl;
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

// The Refresh control of a character's skill tabs: it follows the skills load.
[[nodiscard]] RefreshControl *skillsRefreshControl(app::AppState &state, QWidget *parent);

// Starts the character's skills load without waiting for it; AppState is the
// context, so the load runs to its end whatever happens to the view.
void startSkillsLoad(app::AppState &state, const records::EVECharacter &character);


} // namespace views::skills
