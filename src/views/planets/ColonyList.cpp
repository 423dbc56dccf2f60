/*
 * Derives the planetary colony screen's lists, and the short texts of its pin rows, from colony
 * records without touching widgets. `planetTypes` feeds the type menu, and `filterColonies` and
 * `findColony` give what the list and an open sheet show. `pinBody` decides which parts a pin row
 * gets, while `pinStatus` and `gaugeText` build its header status and gauge figures.
 */
#include "views/planets/ColonyList.h"

#include <algorithm>

#include "common/NumberText.h"
#include "records/PlanetaryRules.h"
#include "views/industry/ListScreen.h"

namespace views {

using records::EVEPlanetaryColony;
using Category = records::EVEPlanetPin::Category;

std::vector<QString> planetTypes(const std::vector<EVEPlanetaryColony> &colonies)
{
    // Each type is kept once, in first-seen order, before sorting; an empty colony list gives an
    // empty result.
    std::vector<QString> types;
    for (const auto &colony : colonies) {
        if (std::find(types.begin(), types.end(), colony.planetType) == types.end())
            types.push_back(colony.planetType);
    }
    // A case-sensitive `QString::compare` orders by UTF-16 code unit rather than by locale, so
    // "Barren" sorts before "gas".
    std::sort(types.begin(), types.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return types;
}

std::vector<EVEPlanetaryColony> filterColonies(const std::vector<EVEPlanetaryColony> &colonies, const QString &search,
                                               const QString &typeFilter)
{
    // The query is lowercased once here and handed to `searchMatches` in that form for every
    // colony.
    const QString query = search.toLower();
    std::vector<EVEPlanetaryColony> kept;
    for (const auto &colony : colonies) {
        // The type filter compares raw type strings exactly; an empty filter keeps every type.
        if (!typeFilter.isEmpty() && colony.planetType != typeFilter)
            continue;
        // An empty query keeps every colony that passed the type filter. A colony with no
        // extractor product is matched on planet and system name only.
        const bool found = query.isEmpty() || searchMatches(query, colony.planetName)
            || searchMatches(query, colony.systemName)
            || (colony.extractorProductName && searchMatches(query, *colony.extractorProductName));
        if (found)
            kept.push_back(colony);
    }
    return kept;
}

QString typeFilterTitle(const QString &typeFilter)
{
    // An empty filter is the all-types choice; any other value is shown through `planetTypeText`.
    return typeFilter.isEmpty() ? QStringLiteral("All Planet Types") : records::planetTypeText(typeFilter);
}

std::optional<EVEPlanetaryColony> findColony(const std::vector<EVEPlanetaryColony> &colonies, qint64 id)
{
    // Returns a copy of the first match; with duplicate IDs, later colonies are never found.
    const auto found = std::find_if(colonies.begin(), colonies.end(), [id](const auto &c) { return c.id == id; });
    if (found == colonies.end())
        return std::nullopt;
    return *found;
}

PinBody pinBody(Category category)
{
    // Extractor control units and heads share the extractor body. All three industry tiers share
    // the factory body. Storage facilities and launchpads share the storage body.
    switch (category) {
    case Category::CommandCenter:
        return PinBody::CommandCenter;
    case Category::ExtractorControlUnit:
    case Category::ExtractorHead:
        return PinBody::Extractor;
    case Category::BasicIndustry:
    case Category::AdvancedIndustry:
    case Category::HighTechIndustry:
        return PinBody::Factory;
    case Category::StorageFacility:
    case Category::Launchpad:
        return PinBody::Storage;
    case Category::Other:
        // `Other`, and any value not listed in the switch, falls through to `None` below.
        break;
    }
    return PinBody::None;
}

std::optional<PinStatus> pinStatus(const records::EVEPlanetPin &pin)
{
    switch (pinBody(pin.category)) {
    // A factory with a schematic reads a green "In production"; one without a schematic reads
    // "Idle".
    case PinBody::Factory:
        if (pin.schematicID)
            return PinStatus{QStringLiteral("In production"), PinStatus::Tone::Green};
        return PinStatus{QStringLiteral("Idle"), PinStatus::Tone::Secondary};
    case PinBody::Extractor:
        // An extractor without a head count gets no status. A count of 1 reads "1 head" and 3
        // reads "3 heads".
        if (!pin.extractorHeadCount)
            return std::nullopt;
        return PinStatus{QString::number(*pin.extractorHeadCount)
                             + (*pin.extractorHeadCount == 1 ? QStringLiteral(" head") : QStringLiteral(" heads")),
                         PinStatus::Tone::Secondary};
    // Command centres, storage pins and other pins have no header status.
    default:
        return std::nullopt;
    }
}

QString gaugeText(std::optional<qint64> used, std::optional<qint64> total, const QString &unit)
{
    // A missing figure reads "?" on its own side only, so used 1200 with no total gives "1,200/?
    // tf".
    const QString usedText = used ? common::formatNumber(*used) : QStringLiteral("?");
    const QString totalText = total ? common::formatNumber(*total) : QStringLiteral("?");
    return usedText + QLatin1Char('/') + totalText + QLatin1Char(' ') + unit;
}

} // namespace views
