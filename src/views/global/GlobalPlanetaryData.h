#pragma once

#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include "app/AppState.h"
#include "records/CharacterRecords.h"
#include "records/PlanetaryRecords.h"

// The global colonies tab's derived lists. Characters only: corporations have no
// colonies. Plain functions, so a test calls them without a screen.
namespace global {

struct TaggedColony
{
    records::EVECharacter character;
    records::EVEPlanetaryColony colony;

    // "<character id>-<colony id>": what identifies a row and the open sheet.
    [[nodiscard]] QString id() const;
};

// What a colony without an extractor sorts as: after every real expiry.
[[nodiscard]] QDateTime distantFuture();

// Soonest extractor expiry first, colonies without one last; equal keys keep their order.
void sortByNextExtractorExpiry(std::vector<TaggedColony> &colonies);

// Each character's colonies in stored order, character by character; then sorted.
[[nodiscard]] std::vector<TaggedColony>
gatherColonies(const std::vector<records::EVECharacter> &characters,
               const app::PerID<std::vector<records::EVEPlanetaryColony>> &colonies);

// The distinct raw planet types of the character's colonies (0: all), in text order.
[[nodiscard]] std::vector<QString> characterPlanetTypes(const std::vector<TaggedColony> &all, qint64 characterFilter);

// The colonies of the character (0: any) and raw type (empty: any) whose planet,
// system, extracted product or character name holds the search (lower-cased, not
// trimmed), in list order.
[[nodiscard]] std::vector<TaggedColony> filterTaggedColonies(const std::vector<TaggedColony> &all,
                                                             qint64 characterFilter, const QString &typeFilter,
                                                             const QString &search);

// What the sheet shows: the first shown colony with the identifier, or none (the
// colony left the list, so the sheet closes).
[[nodiscard]] std::optional<TaggedColony> shownColony(const std::vector<TaggedColony> &shown,
                                                      const std::optional<QString> &detailItemID);

// "No Planetary Colonies" when nothing is gathered, else "No Results".
[[nodiscard]] QString planetaryPlaceholderTitle(bool anyGathered);

} // namespace global
