/*
 * Turns each character's stored mining ledger into what the global mining tab shows: a merged list
 * of owner-tagged line pointers, newest first, narrowed to a time range and grouped by local day,
 * or a summary of ore sums, active days and contributors. The ledger path runs allEntries, then
 * filteredEntries, then dayGroups, and its pairs point into the stored ledgers, so those must
 * outlive them. The summary path skips the merged list: foldLedger sums a ledger by date and type,
 * shareOf sums one owner's dates in range, and MiningSummaryGather keeps both per owner across
 * calls and merges the shares. Both paths use comesBefore's order: later date, then owner
 * position, then stored line.
 */
#include "views/global/GlobalMiningData.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>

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
    // The total counts every ledger in the hash, including those of owners not in `characters`, so
    // it may reserve too much but never too little.
    std::size_t count = 0;
    for (const auto &ledger : ledgers)
        count += ledger.size();
    std::vector<TaggedEntry> pairs;
    pairs.reserve(count);
    for (const auto &character : characters) {
        const auto found = ledgers.constFind(character.id);
        // Ledgers of owners not in the list never enter, and a listed owner without a ledger adds
        // nothing.
        if (found == ledgers.cend())
            continue;
        // One shared owner copy per character, not one per line.
        const OwnerRef owner = ownerRef(character);
        for (const auto &entry : *found)
            pairs.push_back({owner, &entry});
    }
    // Pairs are gathered in character order and then stored order, so this stable sort keeps that
    // order among equal dates. For example, lines of characters A and B at the same instant stay A
    // before B.
    sortLaterFirst(pairs, [](const TaggedEntry &pair) { return instantKey(pair.entry->date); });
    return pairs;
}

std::vector<TaggedEntry> filteredEntries(const std::vector<TaggedEntry> &all, const records::MiningTimeRange &range,
                                         const QDateTime &now)
{
    // AllTime returns a copy of the whole list without testing any date.
    if (range.kind() == records::MiningTimeRange::Kind::AllTime)
        return all;
    // Reading the system zone and placing an instant cost more than the rest of the
    // list: read the zone once and place each distinct ledger date (one per day) once.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Caches range.contains per instant key. All invalid dates share one key (the smallest qint64)
    // and therefore one answer.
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
    // Copies each pointed-to line, so the result no longer depends on the stored ledgers.
    std::vector<records::EVEMiningEntry> entries;
    entries.reserve(filtered.size());
    for (const auto &pair : filtered)
        entries.push_back(*pair.entry);
    return entries;
}

std::vector<records::EVECharacter> contributors(const std::vector<records::EVECharacter> &characters,
                                                const std::vector<TaggedEntry> &filtered)
{
    // Counts lines per character id. Characters with no pair read as 0 below and are left out.
    QHash<qint64, qint64> counts;
    for (const auto &pair : filtered)
        ++counts[pair.character->id];
    std::vector<records::EVECharacter> active;
    for (const auto &character : characters)
        if (counts.value(character.id) > 0)
            active.push_back(character);
    // Stable sort: with counts 3, 5, 3 for A, B, C in list order, the result is B, A, C.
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
    // std::greater orders the map newest day first. An invalid day start becomes the smallest key
    // and sorts last.
    std::map<qint64, MiningDay, std::greater<>> days;
    for (const auto &pair : filtered) {
        const qint64 instant = instantKey(pair.entry->date);
        auto day = dayOfInstant.constFind(instant);
        if (day == dayOfInstant.cend()) {
            // Only the first pair with a given instant works out its local midnight, and the day's
            // label is made from that start in the same zone.
            const QDateTime start = records::startOfLocalDay(pair.entry->date, zone);
            day = dayOfInstant.insert(instant, instantKey(start));
            // Two distinct instants on one local day map to the same key, so only the first of
            // them creates the day.
            if (!days.contains(*day))
                days.emplace(*day, MiningDay{start, records::abbreviatedDateText(start, locale, zone), {}});
        }
        // Pairs join their day in filtered order, which is already newest first and stable.
        days[*day].entries.push_back(pair);
    }
    // A ledger names a handful of ore types over and over: compose each order key once.
    QHash<QString, QString> orderKeys;
    // Composes each type name's order key once and reuses it for every later line of that type.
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
        // Sorting (key, index) pairs keeps key composition out of the comparisons. The indices
        // then move each pair out in sorted order.
        for (std::size_t i = 0; i < day.entries.size(); ++i)
            keys.emplace_back(orderKeyOf(day.entries[i].entry->typeName), i);
        // Stable, so lines with equal type names keep their newest-first order.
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

// Reads every listed character's whole ledger, whatever the range, and unites the type ids the
// mining ledger view reports for each.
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

std::vector<FoldedMiningDate> foldLedger(const std::vector<records::EVEMiningEntry> &ledger, const QTimeZone &zone,
                                         QHash<qint64, qint64> &dayStarts)
{
    std::vector<FoldedMiningDate> dates;
    // Maps each instant key to its index in `dates`, so dates keep the order in which they first
    // appear in the ledger.
    QHash<qint64, std::size_t> dateAt;
    for (std::size_t line = 0; line < ledger.size(); ++line) {
        const records::EVEMiningEntry &entry = ledger[line];
        const qint64 order = instantKey(entry.date);
        auto found = dateAt.constFind(order);
        if (found == dateAt.cend()) {
            FoldedMiningDate date;
            date.order = order;
            // `at` is the raw epoch time that the range span tests, while `order` goes through
            // instantKey. The two can differ only for an invalid date.
            date.at = entry.date.toMSecsSinceEpoch();
            auto day = dayStarts.constFind(order);
            // dayStarts is shared across ledgers and calls, so a date another character already
            // placed skips startOfLocalDay. An invalid start is stored as the smallest qint64, as
            // in dayGroups.
            if (day == dayStarts.cend()) {
                const QDateTime start = records::startOfLocalDay(entry.date, zone);
                day = dayStarts.insert(order, start.isValid() ? start.toMSecsSinceEpoch()
                                                               : std::numeric_limits<qint64>::min());
            }
            date.day = *day;
            found = dateAt.insert(order, dates.size());
            dates.push_back(std::move(date));
        }
        FoldedMiningDate &date = dates[*found];
        ++date.lines;
        const auto lineNumber = static_cast<qint64>(line);
        // A date holds few types, so a linear search is used. Types keep the order of their first
        // line.
        auto type = std::find_if(date.types.begin(), date.types.end(),
                                 [&entry](const FoldedMiningType &t) { return t.typeID == entry.typeID; });
        if (type == date.types.end()) {
            // firstLine is fixed by the first line of the type on this date. lastLine and lastName
            // follow each later line of it.
            date.types.push_back({entry.typeID, 0, 0, lineNumber, lineNumber, {}});
            type = date.types.end() - 1;
        }
        type->quantity += entry.quantity;
        // Adds per-unit volume times quantity, so 10 per unit × 500 units adds 5000.
        type->volume += entry.volumePerUnit * static_cast<double>(entry.quantity);
        type->lastLine = lineNumber;
        type->lastName = entry.typeName;
    }
    return dates;
}

namespace {

// Whether the place (order, owner, line) comes before the other in the merged list:
// later dates first, then the owners' order, then the stored order.
bool comesBefore(qint64 order, std::size_t owner, qint64 line, qint64 otherOrder, std::size_t otherOwner,
                 qint64 otherLine)
{
    if (order != otherOrder)
        return order > otherOrder;
    if (owner != otherOwner)
        return owner < otherOwner;
    return line < otherLine;
}

} // namespace

void MiningSummaryGather::forget(qint64 ownerID)
{
    // Keeps the node, with `counted` and the old share, so gather can take the old days out of
    // m_dayOwners before summing again. Only the fold is dropped. An owner never gathered has no
    // node, and the call does nothing.
    const auto held = m_held.find(ownerID);
    if (held != m_held.end()) {
        held->second.folded = false;
        held->second.dates.clear();
    }
}

MiningSummaryGather::Share MiningSummaryGather::shareOf(const std::vector<FoldedMiningDate> &dates,
                                                        std::vector<bool> inRange)
{
    Share share;
    QSet<qint64> days;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        // `inRange` runs parallel to `dates`, one flag per folded date.
        if (!inRange[i])
            continue;
        const FoldedMiningDate &date = dates[i];
        share.lines += date.lines;
        // Days go through a set, so two dates on one local day count once.
        days.insert(date.day);
        for (const FoldedMiningType &type : date.types) {
            auto ore = std::find_if(share.ores.begin(), share.ores.end(),
                                    [&type](const OreSum &o) { return o.typeID == type.typeID; });
            if (ore == share.ores.end()) {
                // The ore's first and last place within this owner both start at this date's order
                // and the type's lines.
                share.ores.push_back({type.typeID, 0, 0, date.order, type.firstLine, date.order, type.lastLine,
                                      type.lastName});
                ore = share.ores.end() - 1;
            } else {
                // Owner is 0 on both sides because within one share only date and line decide.
                if (comesBefore(date.order, 0, type.firstLine, ore->firstOrder, 0, ore->firstLine)) {
                    ore->firstOrder = date.order;
                    ore->firstLine = type.firstLine;
                }
                // Moves the last place when the held last comes before this date's last line,
                // taking that line's name with it.
                if (comesBefore(ore->lastOrder, 0, ore->lastLine, date.order, 0, type.lastLine)) {
                    ore->lastOrder = date.order;
                    ore->lastLine = type.lastLine;
                    ore->lastName = type.lastName;
                }
            }
            ore->quantity += type.quantity;
            ore->volume += type.volume;
        }
    }
    // The order of days does not matter, because countDays only counts them.
    share.days.assign(days.cbegin(), days.cend());
    share.inRange = std::move(inRange);
    return share;
}

// Keeps a count of owners per day: +1 adds a share's days, and -1 removes them, dropping a day at
// 0. For example, two owners on one day give 2, and one leaving gives 1, so the day still counts.
// The map's size is then the number of distinct active days.
void MiningSummaryGather::countDays(const Share &share, int step)
{
    for (const qint64 day : share.days) {
        int &owners = m_dayOwners[day];
        owners += step;
        if (owners <= 0)
            m_dayOwners.remove(day);
    }
}

MiningSummaryGather::Summary MiningSummaryGather::gather(const std::vector<records::EVECharacter> &characters,
                                                         const LedgersByCharacter &ledgers,
                                                         const records::MiningTimeRange &range, const QDateTime &now,
                                                         const QTimeZone &zone)
{
    // m_folds is kept across a zone change, so foldsOf keeps counting.
    if (zone != m_zone) {
        // Local days moved: every fold is stale.
        m_held.clear();
        m_dayOwners.clear();
        m_dayStarts.clear();
        m_zone = zone;
    }
    // The range becomes a half-open span [first, last) of epoch milliseconds, tested against each
    // date's `at` below.
    const auto [first, last] = range.instantSpan(now, zone);
    Summary summary;
    // Owners met in this call move from m_held into kept. Whatever is left in m_held afterwards
    // belongs to owners no longer listed or without a ledger.
    std::map<qint64, Held> kept;
    // Per character in list order: its share, or none without a ledger.
    std::vector<const Share *> shares;
    shares.reserve(characters.size());
    for (const records::EVECharacter &character : characters) {
        const auto ledger = ledgers.constFind(character.id);
        if (ledger == ledgers.cend()) {
            shares.push_back(nullptr);
            continue;
        }
        // Counts every line of the ledger, whether in range or not.
        summary.lines += static_cast<qint64>(ledger->size());
        auto found = kept.find(character.id);
        // A character listed twice finds its node already in kept and reuses it.
        if (found == kept.end()) {
            // extract and insert move the node itself, so the Held keeps its address and the Share
            // pointers taken below stay valid.
            auto held = m_held.extract(character.id);
            found = held ? kept.insert(std::move(held)).position : kept.try_emplace(character.id).first;
        }
        Held &held = found->second;
        bool changed = false;
        if (!held.folded) {
            held.dates = foldLedger(*ledger, zone, m_dayStarts);
            held.folded = true;
            ++m_folds[character.id];
            changed = true;
        }
        // Dates are tested again only after a new fold, when the share was never counted, or when
        // the span differs.
        if (changed || !held.counted || held.span != std::pair(first, last)) {
            std::vector<bool> inRange(held.dates.size());
            for (std::size_t i = 0; i < held.dates.size(); ++i)
                inRange[i] = first <= held.dates[i].at && held.dates[i].at < last;
            // Even with a new span, the share is summed again only if some date moved in or out of
            // range. A span shifted by a minute that holds the same dates skips shareOf.
            if (changed || !held.counted || inRange != held.share.inRange) {
                // Old days come out before the new share's days go in, so m_dayOwners holds one
                // count per owner per day.
                if (held.counted)
                    countDays(held.share, -1);
                held.share = shareOf(held.dates, std::move(inRange));
                countDays(held.share, +1);
                held.counted = true;
            }
            // Records the span even when no date moved, so the same span next time skips the test.
            held.span = {first, last};
        }
        shares.push_back(&held.share);
    }
    // Owners gone from the list, or without a ledger now, take their days with them.
    for (const auto &[id, held] : m_held)
        if (held.counted)
            countDays(held.share, -1);
    // The old map now holds only leftovers, whose days were just taken out, and replacing it frees
    // them.
    m_held = std::move(kept);
    summary.days = static_cast<qint64>(m_dayOwners.size());

    // The shares point into m_held's nodes, which the move above kept in place.
    std::vector<OreSum> ores;
    // oreAt maps a type id to its index in `ores`. oreOwner and lastOwner hold the list position
    // of the owner of each ore's first and last place, which OreSum does not carry.
    QHash<qint64, std::size_t> oreAt;
    std::vector<std::size_t> oreOwner; // the owner of each ore's first and last place
    std::vector<std::size_t> lastOwner;
    QHash<qint64, qint64> lineCounts;
    for (std::size_t owner = 0; owner < shares.size(); ++owner) {
        const Share *share = shares[owner];
        // Skips characters without a ledger and those with no line in range.
        if (!share || share->lines == 0)
            continue;
        summary.anyInRange = true;
        // Summed by id for the contributor order below.
        lineCounts[characters[owner].id] += share->lines;
        for (const OreSum &sum : share->ores) {
            const auto found = oreAt.constFind(sum.typeID);
            if (found == oreAt.cend()) {
                oreAt.insert(sum.typeID, ores.size());
                ores.push_back(sum);
                oreOwner.push_back(owner);
                lastOwner.push_back(owner);
                continue;
            }
            OreSum &ore = ores[*found];
            // Compares full places, including owner position. With equal date and line, owner 1's
            // place comes before owner 2's.
            if (comesBefore(sum.firstOrder, owner, sum.firstLine, ore.firstOrder, oreOwner[*found], ore.firstLine)) {
                ore.firstOrder = sum.firstOrder;
                ore.firstLine = sum.firstLine;
                oreOwner[*found] = owner;
            }
            if (comesBefore(ore.lastOrder, lastOwner[*found], ore.lastLine, sum.lastOrder, owner, sum.lastLine)) {
                ore.lastOrder = sum.lastOrder;
                ore.lastLine = sum.lastLine;
                ore.lastName = sum.lastName;
                lastOwner[*found] = owner;
            }
            ore.quantity += sum.quantity;
            ore.volume += sum.volume;
        }
    }
    std::vector<std::size_t> order(ores.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Each ore's first place is a different line, so no two compare equal and the unstable sort
    // gives a single order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return comesBefore(ores[a].firstOrder, oreOwner[a], ores[a].firstLine, ores[b].firstOrder, oreOwner[b],
                           ores[b].firstLine);
    });
    summary.rows.reserve(ores.size());
    for (const std::size_t index : order) {
        records::OreRow row;
        row.typeID = ores[index].typeID;
        // Named after the ore's last line in the merged list.
        row.name = ores[index].lastName;
        row.quantity = ores[index].quantity;
        row.volume = ores[index].volume;
        summary.rows.push_back(std::move(row));
    }

    for (const records::EVECharacter &character : characters)
        if (lineCounts.value(character.id) > 0)
            summary.contributors.push_back(character);
    // Most lines first. Ties keep the list order because the sort is stable.
    std::stable_sort(summary.contributors.begin(), summary.contributors.end(),
                     [&lineCounts](const auto &a, const auto &b) {
                         return lineCounts.value(a.id) > lineCounts.value(b.id);
                     });
    return summary;
}

MiningContent miningContent(bool anyEntry, bool loading, bool anyInRange, bool showSummary)
{
    // NoData only when there are no lines and nothing is loading. With no lines while loading, a
    // missing range result shows NoEntriesInRange instead.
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
