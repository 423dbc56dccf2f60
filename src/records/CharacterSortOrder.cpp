/*
 * Converts the sidebar sort order between the enum, the text stored in settings and the title
 * shown to the user, and reads and writes that setting. Parsing compares against `rawValue` of
 * each order in `AllCharacterSortOrders`, so the two stay in step; stored text that matches none
 * of them falls back to alphabetical.
 */
#include "records/CharacterSortOrder.h"

#include "platform/Settings.h"

namespace records {

QString rawValue(CharacterSortOrder order)
{
    // `Alphabetical` breaks out to the shared return after the switch, which also answers for a
    // value outside the enum.
    switch (order) {
    case CharacterSortOrder::Alphabetical:
        break;
    case CharacterSortOrder::HighestSP:
        return QStringLiteral("highestSP");
    case CharacterSortOrder::HighestWallet:
        return QStringLiteral("highestWallet");
    }
    return QStringLiteral("alphabetical");
}

QString title(CharacterSortOrder order)
{
    switch (order) {
    case CharacterSortOrder::Alphabetical:
        break;
    case CharacterSortOrder::HighestSP:
        return QStringLiteral("Highest SP");
    case CharacterSortOrder::HighestWallet:
        return QStringLiteral("Highest Wallet");
    }
    return QStringLiteral("Alphabetical");
}

std::optional<CharacterSortOrder> characterSortOrderFromRaw(const QString &raw)
{
    // An order that is missing from `AllCharacterSortOrders` could never be parsed back from
    // settings.
    for (CharacterSortOrder order : AllCharacterSortOrders) {
        if (raw == rawValue(order))
            return order;
    }
    return std::nullopt;
}

CharacterSortOrder effectiveCharacterSortOrder(const QString &raw)
{
    return characterSortOrderFromRaw(raw).value_or(CharacterSortOrder::Alphabetical);
}

CharacterSortOrder storedCharacterSortOrder(const platform::Settings &settings)
{
    // A missing key defaults to the alphabetical raw value, which parses to `Alphabetical`.
    return effectiveCharacterSortOrder(
        settings.text(QString::fromLatin1(CharacterSortOrderKey), rawValue(CharacterSortOrder::Alphabetical)));
}

void storeCharacterSortOrder(platform::Settings &settings, CharacterSortOrder order)
{
    settings.setValue(QString::fromLatin1(CharacterSortOrderKey), rawValue(order));
}

} // namespace records
