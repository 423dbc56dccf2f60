#pragma once

#include <optional>

#include <QDateTime>
#include <QSet>

#include "records/MiningRecords.h"
#include "records/MiningRules.h"

// The state behind the mining screen's time menu and its price requests, apart from
// the widgets so that tests drive them directly.
namespace views {

// The time menu: five presets, and a custom range edited in a popover whose two
// dates outlive a Cancel. The host owns the range; the menu writes it through `range`.
class MiningTimeMenuModel final
{
public:
    enum class Item { Today, Yesterday, Last7Days, Last30Days, AllTime, Custom };

    // The popover's dates start a week back and at `now`.
    explicit MiningTimeMenuModel(const QDateTime &now);
    MiningTimeMenuModel(const QDateTime &now, const QTimeZone &zone);

    [[nodiscard]] static bool isChecked(Item item, const records::MiningTimeRange &range);
    // A preset writes the range at once and leaves the popover's dates alone.
    static void choose(Item preset, records::MiningTimeRange &range);

    // Seeds the pickers from a custom range, then shows the popover.
    void openCustom(const records::MiningTimeRange &range);
    // Earlier date first, whatever order the pickers hold; the pickers keep their values.
    void apply(records::MiningTimeRange &range);
    void cancel() { m_showingCustom = false; }

    [[nodiscard]] bool showingCustom() const { return m_showingCustom; }
    [[nodiscard]] const QDateTime &customStart() const { return m_customStart; }
    [[nodiscard]] const QDateTime &customEnd() const { return m_customEnd; }
    void setCustomStart(const QDateTime &when) { m_customStart = when; }
    void setCustomEnd(const QDateTime &when) { m_customEnd = when; }

private:
    bool m_showingCustom = false;
    QDateTime m_customStart;
    QDateTime m_customEnd;
};

// When the screen asks for mining prices: when the summary comes on (not at start),
// and when the number of ledger lines changes while it shows; never on a switch back
// to the ledger, a range change or an appearance.
class MiningPriceTrigger final
{
public:
    MiningPriceTrigger(bool showSummary, qsizetype entryCount);

    // Each returns whether to request now.
    [[nodiscard]] bool setShowSummary(bool show);
    [[nodiscard]] bool setEntryCount(qsizetype count);

    [[nodiscard]] bool showSummary() const { return m_showSummary; }

private:
    bool m_showSummary;
    qsizetype m_entryCount;
};

// Whether two lines show the same: every field alike (the record has no equality of
// its own, and a view must not give it one).
[[nodiscard]] bool sameEntry(const records::EVEMiningEntry &a, const records::EVEMiningEntry &b);
[[nodiscard]] bool sameEntries(const std::vector<records::EVEMiningEntry> &a,
                               const std::vector<records::EVEMiningEntry> &b);

// Every type in the whole ledger, whatever the range.
[[nodiscard]] QSet<qint64> ledgerTypeIDs(const std::vector<records::EVEMiningEntry> &entries);

} // namespace views
