#pragma once

#include <functional>

#include <QDateTime>
#include <QWidget>

#include "records/CharacterRecords.h"

class QToolButton;

namespace app {
class AppState;
}

namespace views {

// The contents of the overview's cards, built afresh from AppState on every redraw of
// the page. Each builder reads what it shows inside the caller's observation scope,
// so a change to any of it redraws the page.

[[nodiscard]] QWidget *overviewSkillsCard(const app::AppState &state, qint64 characterID, const QDateTime &now);
[[nodiscard]] QWidget *overviewShipCard(const app::AppState &state, qint64 characterID);
[[nodiscard]] QWidget *overviewWealthCard(const app::AppState &state, qint64 characterID);
[[nodiscard]] QWidget *overviewEvermarksCard(const app::AppState &state, qint64 characterID);

// "Active Implants" with the jump-clone group. `expanded` is the group's state, kept
// by the page across redraws; `toggled` reports the user's clicks.
[[nodiscard]] QWidget *overviewImplantsCard(const app::AppState &state, qint64 characterID,
                                            const records::EVECharacterInfo &info, const QDateTime &now,
                                            bool warnNoTrainingClone, bool expanded,
                                            std::function<void(bool)> toggled);

} // namespace views
