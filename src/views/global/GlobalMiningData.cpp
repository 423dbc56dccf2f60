#include "views/global/GlobalMiningData.h"

#include <algorithm>
#include <map>

#include "common/TextOrder.h"
#include "records/SkillTexts.h"
#include "views/mining/MiningLedgerModel.h"
#include "views/mining/MiningLedgerRows.h"

namespace global {

QString TaggedEntry::id() const
{
    return QString::number(character->id) + QLatin1Char('-') + entry->id();
}

std::vector<TaggedEntry> allEntries(const std::vector<records::EVECharacter> &characters,
                                    const LedgersByCharacter &ledgers)
{
    std::size_t count = 0;
    for (const auto &ledger : ledgers)
        count += ledger.size();
    std::vector<TaggedEntry> pairs;
    pairs.reserve(count);
    for (const auto &character : characters) {
        const auto found = ledgers.constFind(character.id);
        if (found == ledgers.cend())
            continue;
        const OwnerRef owner = ownerRef(character);
        for (const auto &entry : *found)
            pairs.push_back({owner, &entry});
    }
    sortLaterFirst(pairs, [](const TaggedEntry &pair) { return instantKey(pair.entry->date); });
    return pairs;
}

std::vector<TaggedEntry> filteredEntries(const std::vector<TaggedEntry> &all, const records::MiningTimeRange &range,
                                         const QDateTime &now)
{
    if (range.kind() == records::MiningTimeRange::Kind::AllTime)
        return all;
    // Reading the system zone and placing an instant cost more than the rest of the
    // list: read the zone once and place each distinct ledger date (one per day) once.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QHash<qint64, bool> inRange;
    std::vector<TaggedEntry> kept;
    for (const auto &pair : all) {
        const qint64 instant = instantKey(pair.entry->date);
        auto known = inRange.constFind(instant);
        if (known == inRange.cend())
            known = inRange.insert(instant, range.contains(pair.entry->date, now, zone));
        if (*known)
            kept.push_back(pair);
    }
    return kept;
}

std::vector<records::EVEMiningEntry> summaryEntries(const std::vector<TaggedEntry> &filtered)
{
    std::vector<records::EVEMiningEntry> entries;
    entries.reserve(filtered.size());
    for (const auto &pair : filtered)
        entries.push_back(*pair.entry);
    return entries;
}

std::vector<records::EVECharacter> contributors(const std::vector<records::EVECharacter> &characters,
                                                const std::vector<TaggedEntry> &filtered)
{
    QHash<qint64, qint64> counts;
    for (const auto &pair : filtered)
        ++counts[pair.character->id];
    std::vector<records::EVECharacter> active;
    for (const auto &character : characters)
        if (counts.value(character.id) > 0)
            active.push_back(character);
    std::stable_sort(active.begin(), active.end(), [&counts](const auto &a, const auto &b) {
        return counts.value(a.id) > counts.value(b.id);
    });
    return active;
}

std::vector<MiningDay> dayGroups(const std::vector<TaggedEntry> &filtered, const QTimeZone &zone,
                                 const QLocale &locale)
{
    // Ledger dates repeat (one per day), so each distinct instant is placed once.
    QHash<qint64, qint64> dayOfInstant;
    std::map<qint64, MiningDay, std::greater<>> days;
    for (const auto &pair : filtered) {
        const qint64 instant = instantKey(pair.entry->date);
        auto day = dayOfInstant.constFind(instant);
        if (day == dayOfInstant.cend()) {
            const QDateTime start = records::startOfLocalDay(pair.entry->date, zone);
            day = dayOfInstant.insert(instant, instantKey(start));
            if (!days.contains(*day))
                days.emplace(*day, MiningDay{start, records::abbreviatedDateText(start, locale, zone), {}});
        }
        days[*day].entries.push_back(pair);
    }
    // A ledger names a handful of ore types over and over: compose each order key once.
    QHash<QString, QString> orderKeys;
    const auto orderKeyOf = [&orderKeys](const QString &typeName) {
        auto found = orderKeys.constFind(typeName);
        if (found == orderKeys.cend())
            found = orderKeys.insert(typeName, common::textOrderKey(typeName));
        return *found;
    };
    std::vector<MiningDay> groups;
    groups.reserve(days.size());
    for (auto &[key, day] : days) {
        std::vector<std::pair<QString, std::size_t>> keys;
        keys.reserve(day.entries.size());
        for (std::size_t i = 0; i < day.entries.size(); ++i)
            keys.emplace_back(orderKeyOf(day.entries[i].entry->typeName), i);
        std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
            return common::compareTextOrderKeys(a.first, b.first) < 0;
        });
        std::vector<TaggedEntry> sorted;
        sorted.reserve(keys.size());
        for (const auto &item : keys)
            sorted.push_back(std::move(day.entries[item.second]));
        day.entries = std::move(sorted);
        groups.push_back(std::move(day));
    }
    return groups;
}

QSet<qint64> entryTypeIDs(const std::vector<records::EVECharacter> &characters, const LedgersByCharacter &ledgers)
{
    QSet<qint64> types;
    for (const auto &character : characters) {
        const auto found = ledgers.constFind(character.id);
        if (found != ledgers.cend())
            types.unite(views::ledgerTypeIDs(*found));
    }
    return types;
}

MiningContent miningContent(bool anyEntry, bool loading, bool anyInRange, bool showSummary)
{
    if (!anyEntry && !loading)
        return MiningContent::NoData;
    if (!anyInRange)
        return MiningContent::NoEntriesInRange;
    return showSummary ? MiningContent::Summary : MiningContent::Ledger;
}

views::PaintedRow globalMiningRow(const records::EVECharacter &owner, const records::EVEMiningEntry &entry)
{
    return views::miningRow(entry, &owner);
}

} // namespace global
