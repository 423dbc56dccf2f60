#pragma once

#include "app/AppState.h"

namespace app {

// Counts this month's completed daily goals again from the stored wallet journal, for
// a character whose loyalty points have loaded (others have no progress to show). The
// journal and the loyalty points load side by side, so whichever stores last must
// leave the count that matches the stored payouts.
void recountDailyGoals(AppState &state, ID characterID);

} // namespace app
