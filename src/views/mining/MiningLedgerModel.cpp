/*
 * Keeps the plain state of the mining screen's time menu and price trigger, plus field-by-field
 * comparison of ledger entries. The menu maps its items onto range kinds, writes presets straight
 * into the host's range, and keeps the popover's two dates across opens, cancels and applies. The
 * trigger remembers the last summary flag and entry count so each setter can report whether a
 * request is due.
 */
#include "views/mining/MiningLedgerModel.h"

#include <algorithm>
#include <cmath>

namespace views {

using records::MiningTimeRange;
using Kind = MiningTimeRange::Kind;

MiningTimeMenuModel::MiningTimeMenuModel(const QDateTime &now)
    : MiningTimeMenuModel(now, QTimeZone::systemTimeZone())
{
}

MiningTimeMenuModel::MiningTimeMenuModel(const QDateTime &now, const QTimeZone &zone)
    : m_customStart(records::defaultCustomStart(now, zone))
    , m_customEnd(now)
{
}

namespace {

Kind kindOf(MiningTimeMenuModel::Item item)
{
    switch (item) {
    case MiningTimeMenuModel::Item::Today:
        return Kind::Today;
    case MiningTimeMenuModel::Item::Yesterday:
        return Kind::Yesterday;
    case MiningTimeMenuModel::Item::Last7Days:
        return Kind::Last7Days;
    case MiningTimeMenuModel::Item::Last30Days:
        return Kind::Last30Days;
    case MiningTimeMenuModel::Item::AllTime:
        return Kind::AllTime;
    case MiningTimeMenuModel::Item::Custom:
        break;
    }
    // Placed after the switch so that an out-of-range item value also yields Custom.
    return Kind::Custom;
}

} // namespace

bool MiningTimeMenuModel::isChecked(Item item, const MiningTimeRange &range)
{
    return range.kind() == kindOf(item);
}

void MiningTimeMenuModel::choose(Item preset, MiningTimeRange &range)
{
    if (preset != Item::Custom)
        range = MiningTimeRange(kindOf(preset));
}

void MiningTimeMenuModel::openCustom(const MiningTimeRange &range)
{
    // Only a range that is already custom seeds the pickers; otherwise the dates from the last
    // open or apply stay.
    if (range.kind() == Kind::Custom) {
        m_customStart = range.start();
        m_customEnd = range.end();
    }
    m_showingCustom = true;
}

void MiningTimeMenuModel::apply(MiningTimeRange &range)
{
    // Reversed picks are swapped: a start on the 10th and an end on the 3rd give a range from the
    // 3rd to the 10th.
    if (m_customEnd < m_customStart)
        range = MiningTimeRange::custom(m_customEnd, m_customStart);
    else
        range = MiningTimeRange::custom(m_customStart, m_customEnd);
    m_showingCustom = false;
}

MiningPriceTrigger::MiningPriceTrigger(bool showSummary, qsizetype entryCount)
    : m_showSummary(showSummary)
    , m_entryCount(entryCount)
{
}

bool MiningPriceTrigger::setShowSummary(bool show)
{
    // Only an off-to-on change asks; turning it off, or setting it on again, does not.
    const bool turnedOn = show && !m_showSummary;
    m_showSummary = show;
    return turnedOn;
}

bool MiningPriceTrigger::setEntryCount(qsizetype count)
{
    const bool changed = count != m_entryCount;
    m_entryCount = count;
    // The count is stored even while the summary is hidden, so the next comparison is always
    // against the latest count.
    return changed && m_showSummary;
}

bool sameEntry(const records::EVEMiningEntry &a, const records::EVEMiningEntry &b)
{
    // NaN never equals itself, so without this check two NaN volumes would make otherwise
    // identical entries differ.
    const auto sameVolume = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.date == b.date && a.solarSystemID == b.solarSystemID && a.typeID == b.typeID && a.quantity == b.quantity
        && sameVolume(a.volumePerUnit, b.volumePerUnit) && a.typeName == b.typeName
        && a.solarSystemName == b.solarSystemName;
}

bool sameEntries(const std::vector<records::EVEMiningEntry> &a, const std::vector<records::EVEMiningEntry> &b)
{
    // The four-iterator form also compares lengths, so lists of different sizes never count as the
    // same.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameEntry);
}

QSet<qint64> ledgerTypeIDs(const std::vector<records::EVEMiningEntry> &entries)
{
    QSet<qint64> ids;
    for (const auto &entry : entries)
        ids.insert(entry.typeID);
    return ids;
}

} // namespace views
