#include "views/kit/KeyedRows.h"

#include <QHash>

namespace views {

size_t qHash(const RowKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.kind, key.owner, key.id);
}

namespace keyedrows {

// A key with the number of times it came before in its list.
struct Occurrence
{
    RowKey key;
    int repeat = 0;

    friend bool operator==(const Occurrence &, const Occurrence &) = default;
};

size_t qHash(const Occurrence &occurrence, size_t seed = 0) noexcept
{
    return qHashMulti(seed, occurrence.key, occurrence.repeat);
}

// Each key's occurrence mapped to its row.
QHash<Occurrence, int> rowsByOccurrence(const std::vector<RowKey> &keys)
{
    QHash<Occurrence, int> rows;
    rows.reserve(static_cast<qsizetype>(keys.size()));
    QHash<RowKey, int> seen;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        int &repeat = seen[keys[i]];
        rows.insert({keys[i], repeat++}, static_cast<int>(i));
    }
    return rows;
}

} // namespace keyedrows

KeyedListPlan planKeyedUpdate(const std::vector<RowKey> &before, const std::vector<RowKey> &after)
{
    using keyedrows::Occurrence;
    KeyedListPlan plan;
    if (before.empty() || after.empty()) {
        plan.reset = true;
        return plan;
    }
    // The common case of a long list whose rows only changed their content: no lookups.
    if (before == after) {
        plan.kept.assign(after.size(), true);
        return plan;
    }
    // Where each old row goes, or -1 when it goes away.
    std::vector<int> destination(before.size(), -1);
    plan.kept.assign(after.size(), false);
    bool anyKept = false;
    // Keys are nearly always unique: one lookup of the old rows serves, and a key the
    // new list repeats matches on its first occurrence, as it would by occurrence.
    QHash<RowKey, int> oldRowOf;
    oldRowOf.reserve(static_cast<qsizetype>(before.size()));
    bool unique = true;
    for (std::size_t row = 0; row < before.size() && unique; ++row) {
        const qsizetype held = oldRowOf.size();
        oldRowOf.insert(before[row], static_cast<int>(row));
        unique = oldRowOf.size() != held;
    }
    if (unique) {
        for (std::size_t row = 0; row < after.size(); ++row) {
            const auto found = oldRowOf.constFind(after[row]);
            if (found == oldRowOf.cend() || destination[static_cast<std::size_t>(found.value())] >= 0)
                continue;
            destination[static_cast<std::size_t>(found.value())] = static_cast<int>(row);
            plan.kept[row] = true;
            anyKept = true;
        }
    } else {
        oldRowOf = {};
        const QHash<Occurrence, int> oldRows = keyedrows::rowsByOccurrence(before);
        const QHash<Occurrence, int> newRows = keyedrows::rowsByOccurrence(after);
        for (auto it = oldRows.cbegin(); it != oldRows.cend(); ++it) {
            const auto found = newRows.constFind(it.key());
            if (found == newRows.cend())
                continue;
            destination[static_cast<std::size_t>(it.value())] = found.value();
            plan.kept[static_cast<std::size_t>(found.value())] = true;
            anyKept = true;
        }
    }
    if (!anyKept) {
        plan.reset = true;
        plan.kept.clear();
        return plan;
    }

    for (int row = static_cast<int>(before.size()) - 1; row >= 0;) {
        if (destination[static_cast<std::size_t>(row)] >= 0) {
            --row;
            continue;
        }
        const int last = row;
        while (row > 0 && destination[static_cast<std::size_t>(row - 1)] < 0)
            --row;
        plan.removals.emplace_back(row, last);
        --row;
    }

    // The kept rows after the removals, numbered as they then stand, in their new order.
    std::vector<int> currentOfNew(after.size(), -1);
    int current = 0;
    for (const int to : destination) {
        if (to >= 0)
            currentOfNew[static_cast<std::size_t>(to)] = current++;
    }
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(current));
    for (const int from : currentOfNew) {
        if (from >= 0)
            order.push_back(from);
    }
    if (!std::is_sorted(order.begin(), order.end()))
        plan.order = std::move(order);

    for (std::size_t row = 0; row < after.size();) {
        if (plan.kept[row]) {
            ++row;
            continue;
        }
        const std::size_t first = row;
        while (row < after.size() && !plan.kept[row])
            ++row;
        plan.insertions.emplace_back(static_cast<int>(first), static_cast<int>(row) - 1);
    }
    return plan;
}

} // namespace views
