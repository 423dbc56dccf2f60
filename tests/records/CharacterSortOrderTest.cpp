/*
 * Tests how a character sort order is parsed from its raw text, what it falls back to, and how it
 * is kept in settings. Raw values match only exactly. Any other text reads as Alphabetical for
 * effective use, and storing writes the raw value under the characterSortOrder key.
 */
#include "records/CharacterSortOrder.h"

#include <QSettings>

#include <gtest/gtest.h>

#include "platform/Settings.h"

using records::CharacterSortOrder;

TEST(CharacterSortOrder, RawValuesAreExactAndAnythingElseReadsAlphabetical)
{
    // Each row gives a raw text, its strict parse and the order used in practice. The miscased,
    // empty and space-led rows show that matching is exact, with no case folding or trimming.
    const struct {
        const char *raw;
        std::optional<records::CharacterSortOrder> parsed;
        records::CharacterSortOrder effective;
    } cases[] = {
        {"alphabetical", records::CharacterSortOrder::Alphabetical, records::CharacterSortOrder::Alphabetical},
        {"highestSP", records::CharacterSortOrder::HighestSP, records::CharacterSortOrder::HighestSP},
        {"highestWallet", records::CharacterSortOrder::HighestWallet, records::CharacterSortOrder::HighestWallet},
        {"highestsp", std::nullopt, records::CharacterSortOrder::Alphabetical},
        {"HighestWallet", std::nullopt, records::CharacterSortOrder::Alphabetical},
        {"", std::nullopt, records::CharacterSortOrder::Alphabetical},
        {" highestSP", std::nullopt, records::CharacterSortOrder::Alphabetical},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(records::characterSortOrderFromRaw(QString::fromLatin1(c.raw)), c.parsed);
        EXPECT_EQ(records::effectiveCharacterSortOrder(QString::fromLatin1(c.raw)), c.effective);
    }
    // Every order's raw value parses back to that same order, so raw values and parsing stay in
    // step when an order is added.
    for (records::CharacterSortOrder order : records::AllCharacterSortOrders)
        EXPECT_EQ(records::characterSortOrderFromRaw(records::rawValue(order)), order);
    EXPECT_EQ(records::title(records::CharacterSortOrder::HighestSP), QStringLiteral("Highest SP"));
}

TEST(CharacterSortOrder, StoredUnderItsKeyWithAlphabeticalAsDefault)
{
    // Clears the stored settings first, so the first read finds no value and must return the
    // Alphabetical default.
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    platform::Settings settings;
    EXPECT_EQ(records::storedCharacterSortOrder(settings), records::CharacterSortOrder::Alphabetical);
    records::storeCharacterSortOrder(settings, records::CharacterSortOrder::HighestWallet);
    EXPECT_EQ(settings.text(QStringLiteral("characterSortOrder"), QString()), QStringLiteral("highestWallet"));
    EXPECT_EQ(records::storedCharacterSortOrder(settings), records::CharacterSortOrder::HighestWallet);
    // An unknown stored word reads as Alphabetical, but reading does not rewrite it in the
    // settings.
    settings.setValue(QStringLiteral("characterSortOrder"), QStringLiteral("richest"));
    EXPECT_EQ(records::storedCharacterSortOrder(settings), records::CharacterSortOrder::Alphabetical);
    EXPECT_EQ(settings.text(QStringLiteral("characterSortOrder"), QString()), QStringLiteral("richest"))
        << "an unknown stored value is left alone";
}
