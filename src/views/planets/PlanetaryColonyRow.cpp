/*
 * Turns a colony item into the painted row of a timed list, and supplies the helpers the list
 * model uses: a shape code for row height, a comparison of the fields a row shows, and the row's
 * text. planetaryColonyRow starts from the shared timed-row frame and fills a title line and a
 * detail line. It then sets the status from the colony's state at `now`. planetaryColonyList joins
 * a ColonyRowsModel to that painter, and colonyRows gets the model back from such a list.
 */
#include "views/planets/PlanetaryColonyRow.h"

#include <tuple>

#include <QListView>

#include "records/PlanetaryRules.h"

namespace views {

using records::EVEPlanetaryColony;

namespace {

// Neutral gives the secondary text tone rather than a colour.
Tone fillTone(records::FillLevel level)
{
    switch (level) {
    case records::FillLevel::Red:
        return Tone::Red;
    case records::FillLevel::Orange:
        return Tone::Orange;
    case records::FillLevel::Neutral:
        break;
    }
    return Tone::Secondary;
}

} // namespace

PaintedRow planetaryColonyRow(const ColonyItem &item, const QDateTime &now)
{
    const EVEPlanetaryColony &colony = item.colony;
    // The frame is built from the owner, so rows with an owner start from a different frame than
    // rows without one.
    PaintedRow row = timedRowFrame(item.owner);
    row.symbol = records::planetTypeIcon(colony.planetType);
    row.symbolSize = 22;
    row.symbolBox = 32;

    // The title reads the name, then the type text and the level, each led by a tertiary dot in
    // caption size: "Name · Type · L3".
    std::vector<TextPart> &title = row.lines[0].parts;
    title.push_back({colony.planetName, Tone::Primary});
    title.back().weight = QFont::Medium;
    for (const QString &text : {records::planetTypeText(colony.planetType), QStringLiteral("L%1").arg(colony.upgradeLevel)}) {
        title.push_back({QStringLiteral("\u00B7"), Tone::Tertiary});
        title.back().textStyle = style::TextStyle::Caption;
        title.push_back({text, Tone::Secondary});
        title.back().textStyle = style::TextStyle::Caption;
    }

    std::vector<TextPart> &detail = row.lines[1].parts;
    detail.push_back({colony.systemName, Tone::Secondary});
    if (colony.extractorProductName) {
        detail.push_back(dotPart());
        detail.push_back({QStringLiteral("Extracting ") + *colony.extractorProductName, Tone::Secondary});
    }
    // The fill part appears only when a fraction is stored and storageFillText returns text for
    // it. Its tone follows fillLevel, and from 0.90 up it is also demi-bold: 0.93 is bold, 0.85 is
    // not.
    if (colony.maxStorageFillFraction) {
        const double fill = *colony.maxStorageFillFraction;
        if (const auto text = records::storageFillText(fill)) {
            detail.push_back(dotPart());
            detail.push_back({*text, fillTone(records::fillLevel(fill))});
            if (fill >= 0.90)
                detail.back().weight = QFont::DemiBold;
        }
    }

    // Extracting shows the time-left text over its label and sets the progress value. Idle and
    // Requires Attention show their label only, with no time.
    switch (records::colonyState(colony, now)) {
    case records::ColonyState::Extracting:
        setTimedStatus(row, records::colonyStatusText(colony, now), QStringLiteral("Extracting"), Tone::Green);
        row.progress = records::extractionProgress(colony, now);
        break;
    case records::ColonyState::Idle:
        setTimedStatus(row, std::nullopt, QStringLiteral("Idle"), Tone::Secondary);
        break;
    case records::ColonyState::RequiresAttention:
        setTimedStatus(row, std::nullopt, QStringLiteral("Requires Attention"), Tone::Red);
        break;
    }
    return row;
}

// Bit 0 is set while extracting and bit 1 when an owner exists. An extracting colony with an owner
// gives 3; an idle one without an owner gives 0.
int rowShape(const ColonyItem &item, const QDateTime &now)
{
    return (records::colonyState(item.colony, now) == records::ColonyState::Extracting ? 1 : 0) | (item.owner ? 2 : 0);
}

// Compares, as tuples, every colony field the row draws, plus the owner's id, name and corporation
// flag. Two items without owners match on the owner part; an item with an owner never matches one
// without.
bool sameRowShown(const ColonyItem &a, const ColonyItem &b)
{
    const auto shown = [](const ColonyItem &item) {
        const EVEPlanetaryColony &colony = item.colony;
        return std::tie(colony.planetName, colony.planetType, colony.upgradeLevel, colony.systemName,
                        colony.extractorProductName, colony.maxStorageFillFraction, colony.nextExtractorExpiry,
                        colony.extractorInstallDate);
    };
    const auto owner = [](const ColonyItem &item) {
        return item.owner ? std::optional(std::tie(item.owner->id, item.owner->name, item.owner->isCorporation))
                          : std::nullopt;
    };
    return shown(a) == shown(b) && owner(a) == owner(b);
}

QString rowText(const ColonyItem &item)
{
    return item.colony.planetName;
}

QListView *planetaryColonyList(ImageLoader &images, const QDateTime &now, const QString &objectName, QWidget *parent)
{
    // The model starts at `now`, and timedRowList pairs it with planetaryColonyRow as the painter.
    auto *model = new ColonyRowsModel(now);
    QListView *list = timedRowList(objectName, model, planetaryColonyRow, images, parent);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    return list;
}

ColonyRowsModel *colonyRows(const QListView *list)
{
    // dynamic_cast gives null when the list's model is not a ColonyRowsModel, as on a list not
    // made by planetaryColonyList.
    return dynamic_cast<ColonyRowsModel *>(list->model());
}

} // namespace views
