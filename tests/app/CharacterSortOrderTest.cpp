/*
 * Checks how character sort orders map to and from their stored text and how they are kept in the
 * application settings. Parsing must match the raw text exactly, while the effective order falls
 * back to Alphabetical for anything it does not recognise. The second test clears the settings,
 * reads the default, stores a value, then writes an unknown value directly under the same key.
 */
#include "app/CharacterSortOrder.h"

#include <QSettings>

#include <gtest/gtest.h>

#include "platform/Settings.h"

using app::CharacterSortOrder;

TEST(CharacterSortOrder, RawValuesAreExactAndAnythingElseReadsAlphabetical)
{
    // Each row pairs a raw string with the strict parse result and the forgiving effective order;
    // the rows with another case, a leading space or no text show that only the exact spellings
    // parse.
    const struct {
        const char *raw;
        std::optional<CharacterSortOrder> parsed;
        CharacterSortOrder effective;
    } cases[] = {
        {"alphabetical", CharacterSortOrder::Alphabetical, CharacterSortOrder::Alphabetical},
        {"highestSP", CharacterSortOrder::HighestSP, CharacterSortOrder::HighestSP},
        {"highestWallet", CharacterSortOrder::HighestWallet, CharacterSortOrder::HighestWallet},
        {"highestsp", std::nullopt, CharacterSortOrder::Alphabetical},
        {"HighestWallet", std::nullopt, CharacterSortOrder::Alphabetical},
        {"", std::nullopt, CharacterSortOrder::Alphabetical},
        {" highestSP", std::nullopt, CharacterSortOrder::Alphabetical},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(app::characterSortOrderFromRaw(QString::fromLatin1(c.raw)), c.parsed);
        EXPECT_EQ(app::effectiveCharacterSortOrder(QString::fromLatin1(c.raw)), c.effective);
    }
    // Round trip over every order: rawValue followed by the strict parse must give the same order
    // back.
    for (CharacterSortOrder order : app::AllCharacterSortOrders)
        EXPECT_EQ(app::characterSortOrderFromRaw(app::rawValue(order)), order);
    EXPECT_EQ(app::title(CharacterSortOrder::HighestSP), QStringLiteral("Highest SP"));
}

TEST(CharacterSortOrder, StoredUnderItsKeyWithAlphabeticalAsDefault)
{
    // Clearing this organisation's settings first means the first read finds no key and so shows
    // the default.
    QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear();
    platform::Settings settings;
    EXPECT_EQ(app::storedCharacterSortOrder(settings), CharacterSortOrder::Alphabetical);
    app::storeCharacterSortOrder(settings, CharacterSortOrder::HighestWallet);
    EXPECT_EQ(settings.text(QStringLiteral("characterSortOrder"), QString()), QStringLiteral("highestWallet"));
    EXPECT_EQ(app::storedCharacterSortOrder(settings), CharacterSortOrder::HighestWallet);
    settings.setValue(QStringLiteral("characterSortOrder"), QStringLiteral("richest"));
    EXPECT_EQ(app::storedCharacterSortOrder(settings), CharacterSortOrder::Alphabetical);
    EXPECT_EQ(settings.text(QStringLiteral("characterSortOrder"), QString()), QStringLiteral("richest"))
        << "an unknown stored value is left alone";
}
