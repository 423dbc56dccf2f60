#pragma once

#include <map>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include "records/CharacterRecords.h"
#include "records/MiningRecords.h"
#include "records/MiningRules.h"
#include "views/global/GlobalListParts.h"
#include "views/kit/PaintedRow.h"

// The merged mining ledgers of the global mining tab: by day for the ledger, by
// character for the summary. No widgets.
namespace global {

// Points into the stored ledger it was gathered from: whoever keeps the pairs keeps
// the ledgers (a shared copy of the hash) for as long.
struct TaggedEntry
{
    OwnerRef character;
    const records::EVEMiningEntry *entry = nullptr;

    // "<character id>-<date>-<system id>-<type id>".
    [[nodiscard]] QString id() const;
};

using LedgersByCharacter = QHash<qint64, std::vector<records::EVEMiningEntry>>;

// Characters only, each ledger in stored order; newest first, stable.
[[nodiscard]] std::vector<TaggedEntry> allEntries(const std::vector<records::EVECharacter> &characters,
                                                  const LedgersByCharacter &ledgers);
[[nodiscard]] std::vector<TaggedEntry> filteredEntries(const std::vector<TaggedEntry> &all,
                                                       const records::MiningTimeRange &range, const QDateTime &now);
[[nodiscard]] std::vector<records::EVEMiningEntry> summaryEntries(const std::vector<TaggedEntry> &filtered);
// The characters with lines in `filtered`, most lines first; ties keep the list order.
[[nodiscard]] std::vector<records::EVECharacter> contributors(const std::vector<records::EVECharacter> &characters,
                                                              const std::vector<TaggedEntry> &filtered);

struct MiningDay
{
    QDateTime date; // the local midnight
    QString label;  // abbreviated date
    std::vector<TaggedEntry> entries;
};
// Newest day first; a day's lines by type name in the code-point text order, stable.
[[nodiscard]] std::vector<MiningDay> dayGroups(const std::vector<TaggedEntry> &filtered, const QTimeZone &zone,
                                               const QLocale &locale);

// The types of every line of the characters' ledgers, whatever the range: what the
// price loads ask for. Needs no merged list.
[[nodiscard]] QSet<qint64> entryTypeIDs(const std::vector<records::EVECharacter> &characters,
                                        const LedgersByCharacter &ledgers);

// One ore type's lines of one ledger date, summed. Lines are numbered by their place in
// the stored ledger.
struct FoldedMiningType
{
    qint64 typeID = 0;
    qint64 quantity = 0;
    double volume = 0;
    qint64 firstLine = 0;
    qint64 lastLine = 0;
    QString lastName; // the type name of the last line
};

// One date of a ledger (ledger dates repeat, one instant per day) with its types in the
// order they first come.
struct FoldedMiningDate
{
    qint64 order = 0; // instantKey: larger comes first in the merged list
    qint64 at = 0;    // milliseconds since the epoch, as a range's span tests them
    qint64 day = 0;   // the local midnight in milliseconds; invalid dates share one
    qint64 lines = 0;
    std::vector<FoldedMiningType> types;
};

// A ledger summed by date and type: what the summary adds up, without a copy of a line.
// `dayStarts` keeps the local midnight of each instant already placed in `zone`: the
// characters' ledgers share their dates, and placing one costs more than the rest.
[[nodiscard]] std::vector<FoldedMiningDate> foldLedger(const std::vector<records::EVEMiningEntry> &ledger,
                                                       const QTimeZone &zone, QHash<qint64, qint64> &dayStarts);

// The figures of the summary of every character's lines in a range, as summaryEntries,
// records::oreRows and records::daysActive would work them out from the merged list,
// kept up per owner: a ledger is folded again only after `forget` names its owner, and
// an owner's share of the range is summed again only when its ledger or the dates the
// range holds of it changed. A change of one ledger costs that ledger, not all of them.
class MiningSummaryGather final
{
public:
    struct Summary
    {
        // Unpriced (records::priceOreRows prices them), in the order of each type's
        // first line in the merged list, named after its last.
        std::vector<records::OreRow> rows;
        qint64 days = 0; // distinct local days with a line in range
        // The characters with lines in range, most lines first; ties keep the list order.
        std::vector<records::EVECharacter> contributors;
        qint64 lines = 0; // every line of the characters' ledgers, in range or not
        bool anyInRange = false;
    };

    // The owner's ledger changed: fold it again at the next gather.
    void forget(qint64 ownerID);
    [[nodiscard]] Summary gather(const std::vector<records::EVECharacter> &characters, const LedgersByCharacter &ledgers,
                                 const records::MiningTimeRange &range, const QDateTime &now, const QTimeZone &zone);
    // How often the owner's ledger was folded.
    [[nodiscard]] int foldsOf(qint64 ownerID) const { return m_folds.value(ownerID); }

private:
    struct OreSum
    {
        qint64 typeID = 0;
        qint64 quantity = 0;
        double volume = 0;
        // Places in the merged list: (date order, owner, line); the first is the earliest.
        qint64 firstOrder = 0;
        qint64 firstLine = 0;
        qint64 lastOrder = 0;
        qint64 lastLine = 0;
        QString lastName;
    };
    struct Share
    {
        std::vector<bool> inRange; // per folded date
        qint64 lines = 0;
        std::vector<qint64> days; // distinct
        std::vector<OreSum> ores;
    };
    struct Held
    {
        std::vector<FoldedMiningDate> dates;
        bool folded = false;
        bool counted = false; // its share's days are in m_dayOwners
        Share share;
        // The span the share was summed for: the same dates in the same span sum the same.
        std::pair<qint64, qint64> span{0, 0};
    };

    static Share shareOf(const std::vector<FoldedMiningDate> &dates, std::vector<bool> inRange);
    void countDays(const Share &share, int step);

    std::map<qint64, Held> m_held;
    // Each local day with lines in range, with the number of owners that have some.
    QHash<qint64, int> m_dayOwners;
    QTimeZone m_zone;
    QHash<qint64, qint64> m_dayStarts; // in m_zone
    QHash<qint64, int> m_folds;
};

enum class MiningContent { NoData, NoEntriesInRange, Summary, Ledger };
[[nodiscard]] MiningContent miningContent(bool anyEntry, bool loading, bool anyInRange, bool showSummary);

// Ore name over owner · system; units and, when the type has a volume, the volume.
[[nodiscard]] views::PaintedRow globalMiningRow(const records::EVECharacter &owner,
                                                const records::EVEMiningEntry &entry);

} // namespace global
