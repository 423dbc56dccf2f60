#pragma once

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

enum class MiningContent { NoData, NoEntriesInRange, Summary, Ledger };
[[nodiscard]] MiningContent miningContent(bool anyEntry, bool loading, bool anyInRange, bool showSummary);

// Ore name over owner · system; units and, when the type has a volume, the volume.
[[nodiscard]] views::PaintedRow globalMiningRow(const records::EVECharacter &owner,
                                                const records::EVEMiningEntry &entry);

} // namespace global
