/*
 * Helpers shared by the merged lists of the global tabs, covering the shared owner handle, pair
 * ids, filter option lists, the owner filter's label, a lower-cased match and the sort key of an
 * instant.
 */
#include "views/global/GlobalListParts.h"

#include <limits>

#include <QDateTime>
#include <QSet>

#include "common/TextOrder.h"

namespace global {

OwnerRef ownerRef(const records::EVECharacter &owner)
{
    // Copies the character once, and every pair of that owner then shares this one copy.
    return std::make_shared<const records::EVECharacter>(owner);
}

QString pairId(qint64 ownerID, qint64 itemID)
{
    // For owner 7 and item 42 this gives "7-42".
    return QString::number(ownerID) + QLatin1Char('-') + QString::number(itemID);
}

QStringList optionList(const std::vector<QString> &texts)
{
    // Merged lists repeat a handful of values many times over: drop the exact repeats
    // before the ordering composes each text.
    QSet<QString> seen;
    std::vector<QString> distinct;
    for (const QString &text : texts)
        if (!seen.contains(text)) {
            seen.insert(text);
            distinct.push_back(text);
        }
    // AllOption is added before the sorted texts, so it stays first whatever order the texts take.
    QStringList options{AllOption};
    for (const QString &text : common::sortedDistinctTexts(distinct))
        options << text;
    return options;
}

QString ownerFilterLabel(const std::vector<records::EVECharacter> &owners, qint64 ownerFilter)
{
    // 0 means no filter and skips the search. An id no owner has falls through to the same label.
    if (ownerFilter != 0) {
        for (const auto &owner : owners)
            if (owner.id == ownerFilter)
                return owner.name;
    }
    return QStringLiteral("All Characters");
}

bool lowerContains(const QString &text, const QString &lowerQuery)
{
    return text.toLower().contains(lowerQuery);
}

qint64 instantKey(const QDateTime &when)
{
    // Invalid dates map to the smallest qint64, so sortLaterFirst puts them after every valid
    // date.
    return when.isValid() ? when.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace global
