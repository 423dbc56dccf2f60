#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "common/Observation.h"
#include "records/CharacterRecords.h"

// Pieces the merged lists of the global tabs share: the owner carried by every pair,
// the pair identity, the stable "newest first" order, the option lists of the text
// filters and the owner filter's label. No widgets.
namespace global {

// One owner shared by all of its pairs: a merged list holds many pairs per owner.
using OwnerRef = std::shared_ptr<const records::EVECharacter>;
[[nodiscard]] OwnerRef ownerRef(const records::EVECharacter &owner);

// "<owner id>-<item id>", both in decimal.
[[nodiscard]] QString pairId(qint64 ownerID, qint64 itemID);

// The filters' value that narrows nothing.
inline const QString AllOption = QStringLiteral("All");

// "All" followed by the distinct texts in the code-point text order.
[[nodiscard]] QStringList optionList(const std::vector<QString> &texts);

// The owner filter's title: "All Characters" for 0 and for an id no owner has.
[[nodiscard]] QString ownerFilterLabel(const std::vector<records::EVECharacter> &owners, qint64 ownerFilter);

// Whether the lower-cased query (as typed, not trimmed) occurs in `text` lower-cased.
[[nodiscard]] bool lowerContains(const QString &text, const QString &lowerQuery);

// Reorders `items` by a whole-number key (milliseconds of a date), larger first and
// stable: equal keys keep the gathered order. Keys are read once per item.
template<typename T, typename KeyOf>
void sortLaterFirst(std::vector<T> &items, KeyOf keyOf)
{
    std::vector<qint64> keys;
    keys.reserve(items.size());
    for (const T &item : items)
        keys.push_back(keyOf(item));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const std::size_t index : order)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

// The owners that have no entry at all in `stored`: never loaded. An entry holding an
// empty list counts as loaded. Given an observed map, only the owners' keys register.
template<typename Map>
[[nodiscard]] std::vector<records::EVECharacter> ownersWithoutEntry(const std::vector<records::EVECharacter> &owners,
                                                                    const Map &stored)
{
    std::vector<records::EVECharacter> missing;
    for (const auto &owner : owners)
        if (!stored.contains(owner.id))
            missing.push_back(owner);
    return missing;
}

// Whether any of the owners has its flag raised; a missing flag counts as lowered.
// Given observed flags, only the owners' keys register.
template<typename Flags>
[[nodiscard]] bool anyOwnerFlagged(const std::vector<records::EVECharacter> &owners, const Flags &flags)
{
    return std::any_of(owners.begin(), owners.end(), [&flags](const auto &owner) {
        if constexpr (requires { flags.flag(owner.id); })
            return flags.flag(owner.id);
        else
            return flags.value(owner.id, false);
    });
}

// A shared copy of an observed map (cheap: the entries are not copied) of which the
// reader uses the owners' entries only, so only their keys register: a change of an
// entry no owner here has does not redraw.
template<typename Property>
[[nodiscard]] auto ownersShare(const Property &stored, const std::vector<records::EVECharacter> &owners)
{
    for (const auto &owner : owners)
        (void)stored.contains(owner.id);
    return stored.peek();
}

// Calls `onChanged` after every change of the owner's entry of an observed map, for a
// tab that keeps what it worked out from each owner's entry until that entry changes.
// One listener per owner, however often this is asked.
template<typename Property, typename OnChanged>
void followOwnerEntry(std::map<qint64, common::ChangeListener> &listeners, const Property &stored, qint64 id,
                      OnChanged onChanged)
{
    if (listeners.count(id))
        return;
    listeners.emplace(id, common::ChangeListener([&stored, id] { (void)stored.contains(id); }, std::move(onChanged)));
}

// The owners' entries of an observed per-owner map, held in a hash of the tab's own and
// copied anew only after that owner's entry changed. A tab that kept a share of the
// state's map instead would make the next write to any owner's entry copy every
// owner's entries on the GUI thread. Pointers into the held entries stay good until
// the next `follow`.
template<typename Value>
class HeldOwnerEntries
{
public:
    HeldOwnerEntries() = default;
    // The listeners point at this object.
    HeldOwnerEntries(const HeldOwnerEntries &) = delete;
    HeldOwnerEntries &operator=(const HeldOwnerEntries &) = delete;

    // Registers each owner's key only, so another owner's change does not redraw;
    // owners no longer listed are let go.
    template<typename Property>
    const QHash<qint64, Value> &follow(const Property &stored, const std::vector<records::EVECharacter> &owners)
    {
        QSet<qint64> listed;
        for (const records::EVECharacter &owner : owners) {
            const qint64 id = owner.id;
            listed.insert(id);
            const Value *entry = stored.find(id);
            if (m_current.contains(id))
                continue;
            followOwnerEntry(m_listeners, stored, id, [this, id] { m_current.remove(id); });
            if (entry)
                m_entries.insert(id, *entry);
            else
                m_entries.remove(id);
            m_current.insert(id);
        }
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            if (listed.contains(it->first)) {
                ++it;
                continue;
            }
            m_entries.remove(it->first);
            m_current.remove(it->first);
            it = m_listeners.erase(it);
        }
        return m_entries;
    }

    void clear()
    {
        m_entries.clear();
        m_current.clear();
        m_listeners.clear();
    }

private:
    QHash<qint64, Value> m_entries;
    QSet<qint64> m_current; // held entries no change has touched since they were copied
    std::map<qint64, common::ChangeListener> m_listeners;
};

// The key of an instant for sortLaterFirst; an invalid date counts as the earliest.
[[nodiscard]] qint64 instantKey(const QDateTime &when);

} // namespace global
