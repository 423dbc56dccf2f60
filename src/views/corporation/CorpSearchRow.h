#pragma once

#include "views/kit/ScreenParts.h"

namespace views {

// The corporation lists search with the search row of every filtered list: the text
// as typed (never trimmed or folded), a clear button while there is text.
using CorpSearchRow = SearchRow;

} // namespace views
