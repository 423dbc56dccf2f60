/*
 * Derives the global colonies tab's lists from per-character colony records. gatherColonies
 * flattens the records into one list, tags each colony with its character and sorts it by next
 * extractor expiry. The tab then builds its planet-type menu and its filtered rows from that list.
 * shownColony maps the open sheet's stored identifier back onto the filtered list.
 */
#include "views/global/GlobalPlanetaryData.h"

#include <algorithm>

#include "common/TextOrder.h"
#include "views/global/GlobalListParts.h"
#include "views/industry/ListScreen.h"

namespace global {

QString TaggedColony::id() const
{
    // Pairing the two ids keeps rows for the same colony id under two characters distinct.
    return pairId(character.id, colony.id);
}

QDateTime distantFuture()
{
    // A fixed far date, used only as a sort key.
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

void sortByNextExtractorExpiry(std::vector<TaggedColony> &colonies)
{
    // Built once, not on every comparison.
    const QDateTime never = distantFuture();
    // stable_sort keeps equal expiries in gathered order, and so every colony without an
    // extractor, in character order and then stored order.
    std::stable_sort(colonies.begin(), colonies.end(), [&never](const TaggedColony &a, const TaggedColony &b) {
        return a.colony.nextExtractorExpiry.value_or(never) < b.colony.nextExtractorExpiry.value_or(never);
    });
}

std::vector<TaggedColony> gatherColonies(const std::vector<records::EVECharacter> &characters,
                                         const app::PerID<std::vector<records::EVEPlanetaryColony>> &colonies)
{
    std::vector<TaggedColony> all;
    for (const records::EVECharacter &character : characters) {
        const auto held = colonies.constFind(character.id);
        // A character with no entry in the map has no loaded colonies and adds nothing.
        if (held == colonies.cend())
            continue;
        for (const records::EVEPlanetaryColony &colony : *held)
            all.push_back({character, colony});
    }
    sortByNextExtractorExpiry(all);
    return all;
}

std::vector<QString> characterPlanetTypes(const std::vector<TaggedColony> &all, qint64 characterFilter)
{
    std::vector<QString> types;
    for (const TaggedColony &item : all) {
        // A filter of 0 takes every character's types.
        if (characterFilter == 0 || item.character.id == characterFilter)
            types.push_back(item.colony.planetType);
    }
    // Duplicates collapse: two barren colonies and one lava colony give two entries.
    return common::sortedDistinctTexts(types);
}

std::vector<TaggedColony> filterTaggedColonies(const std::vector<TaggedColony> &all, qint64 characterFilter,
                                               const QString &typeFilter, const QString &search)
{
    // The query is lowered once and not trimmed, so a trailing space takes part in the match.
    const QString query = search.toLower();
    std::vector<TaggedColony> kept;
    for (const TaggedColony &item : all) {
        if (characterFilter != 0 && item.character.id != characterFilter)
            continue;
        const records::EVEPlanetaryColony &colony = item.colony;
        if (!typeFilter.isEmpty() && colony.planetType != typeFilter)
            continue;
        // An empty query keeps everything. A colony without an extractor product skips that test
        // instead of failing it. Matching the character's name lets a search for a character list
        // all of its colonies.
        const bool found = query.isEmpty() || views::searchMatches(query, colony.planetName)
            || views::searchMatches(query, colony.systemName)
            || (colony.extractorProductName && views::searchMatches(query, *colony.extractorProductName))
            || views::searchMatches(query, item.character.name);
        if (found)
            kept.push_back(item);
    }
    return kept;
}

std::optional<TaggedColony> shownColony(const std::vector<TaggedColony> &shown,
                                        const std::optional<QString> &detailItemID)
{
    if (!detailItemID)
        return std::nullopt;
    // A linear scan; the first colony with the identifier wins.
    for (const TaggedColony &item : shown) {
        if (item.id() == *detailItemID)
            return item;
    }
    return std::nullopt;
}

QString planetaryPlaceholderTitle(bool anyGathered)
{
    // Tells filters that exclude everything apart from having no colonies at all.
    return anyGathered ? QStringLiteral("No Results") : QStringLiteral("No Planetary Colonies");
}

} // namespace global
