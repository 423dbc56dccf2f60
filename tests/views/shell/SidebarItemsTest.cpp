/*
 * Checks the sidebar's standalone helpers, one table of cases per behaviour. The behaviours are
 * how selections compare and hash, how characters sort by name, skill points or wallet, and what a
 * corporation subtitle, a row badge and a sync error message read. It also covers which stored
 * record replaces a stale one, how a name fits in at most two lines at a font that may shrink, and
 * how long until the earliest manual-refresh cooldown ends. Each helper gets its inputs as
 * arguments, so the only state the tests share is the default locale that englishCollator sets.
 */
#include "views/shell/SidebarItems.h"

#include <cmath>
#include <limits>

#include <QCollator>
#include <QFontMetrics>
#include <QLocale>

#include <gtest/gtest.h>

#include "views/kit/Style.h"
#include "views/shell/SidebarDelegate.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace sidebar_items_test {

using records::CharacterSortOrder;
using views::SidebarSelection;

namespace {

// Builds a character with only its id and name set; every other field keeps its default.
records::EVECharacter pilot(qint64 id, const char *name)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

// The ticker defaults to "T" so cases that do not look at it need not name one.
records::EVECorporation corp(qint64 id, const char *name, const char *ticker = "T")
{
    records::EVECorporation c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.ticker = QString::fromUtf8(ticker);
    return c;
}

// Reduces a sorted list to its names, so a whole order is compared in one expectation.
QStringList names(const std::vector<records::EVECharacter> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.name;
    return out;
}

// Sets the process-wide default locale to US English and only then asks views::nameCollator for
// the collator, so the alphabetical cases are checked under one fixed locale; the default is not
// restored afterwards.
QCollator englishCollator()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return views::nameCollator();
}

} // namespace

// Equality and hash go by the selection's case and id alone: a renamed copy of character 7 still
// matches, while a character and a corporation that share id 7 do not. The case indices 0, 1, 2
// follow the order character, corporation, global stats.
TEST(SidebarSelection, EqualByCaseAndIdOnly)
{
    records::EVECharacter a = pilot(7, "Alpha");
    records::EVECharacter renamed = pilot(7, "Renamed");
    renamed.corporationName = QStringLiteral("Other Corp");
    EXPECT_EQ(SidebarSelection::character(a), SidebarSelection::character(renamed));
    EXPECT_EQ(qHash(SidebarSelection::character(a)), qHash(SidebarSelection::character(renamed)));
    EXPECT_NE(SidebarSelection::character(a), SidebarSelection::corporation(corp(7, "Alpha")))
        << "a character and a corporation with the same id differ";
    EXPECT_NE(SidebarSelection::corporation(corp(1, "Same", "S")), SidebarSelection::corporation(corp(2, "Same", "S")));
    EXPECT_EQ(SidebarSelection::globalStats(), SidebarSelection::globalStats());
    EXPECT_EQ(qHash(SidebarSelection::globalStats()), qHash(SidebarSelection::globalStats()));
    EXPECT_EQ(SidebarSelection::character(a).caseIndex(), 0U);
    EXPECT_EQ(SidebarSelection::corporation(corp(1, "x")).caseIndex(), 1U);
    EXPECT_EQ(SidebarSelection::globalStats().caseIndex(), 2U);
    // The selection returns the record it was built from, so its name is the one passed in, not
    // one looked up later.
    EXPECT_EQ(SidebarSelection::character(renamed).characterRecord()->name, QStringLiteral("Renamed"))
        << "the payload is the copy taken at selection time";
}

TEST(SortedCharacters, EachOrderWithItsTiesAndMissingData)
{
    // Every case below sorts against the same skills and info tables, keyed by character id; ids
    // absent from a table are the missing-data cases.
    const QCollator collator = englishCollator();
    QHash<qint64, records::EVESkillsData> skills;
    // Ids 1 and 3 have no skills entry, so under HighestSP they tie at 0 behind D's 7M and B's 5M
    // and keep their input order A, C.
    skills[2].totalSP = 5'000'000;
    skills[4].totalSP = 7'000'000;
    QHash<qint64, records::EVECharacterInfo> info;
    // Id 1 has 10, id 3 has not-a-number, id 2 has no entry and id 4 has -5; with NaN and missing
    // both read as 0, the order is Rich, then NaN and None in their input order, then Neg.
    info[1].walletBalance = 10;
    info[3].walletBalance = std::numeric_limits<double>::quiet_NaN();
    info[4].walletBalance = -5;

    const struct {
        const char *why;
        std::vector<records::EVECharacter> input;
        records::CharacterSortOrder order;
        QStringList expected;
    } cases[] = {
        {"case ignored", {pilot(1, "Carol"), pilot(2, "bob")}, records::CharacterSortOrder::Alphabetical, {"bob", "Carol"}},
        {"names equal but for case keep their stored order", {pilot(1, "alice"), pilot(2, "Alice")},
         records::CharacterSortOrder::Alphabetical, {"alice", "Alice"}},
        {"and the other way round", {pilot(2, "Alice"), pilot(1, "alice")}, records::CharacterSortOrder::Alphabetical,
         {"Alice", "alice"}},
        {"digits compare as characters", {pilot(1, "Pilot 2"), pilot(2, "Pilot 10")},
         records::CharacterSortOrder::Alphabetical, {"Pilot 10", "Pilot 2"}},
        {"skill points descending, no data counts as 0 in stored order",
         {pilot(1, "A"), pilot(2, "B"), pilot(3, "C"), pilot(4, "D")}, records::CharacterSortOrder::HighestSP,
         {"D", "B", "A", "C"}},
        {"wallet descending; missing and not-a-number count as 0, negatives last",
         {pilot(4, "Neg"), pilot(3, "NaN"), pilot(2, "None"), pilot(1, "Rich")}, records::CharacterSortOrder::HighestWallet,
         {"Rich", "NaN", "None", "Neg"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(names(views::sortedCharacters(c.input, c.order, skills, info, collator)), c.expected);
    }
}

TEST(SidebarRows, CorporationSubtitleNamesTheRegisteringCharacter)
{
    // Only director id 5 is among these characters, so only the first case appends a name; an
    // unknown id leaves the bracketed ticker alone, and an empty ticker still gives the brackets.
    const std::vector<records::EVECharacter> characters{pilot(5, "Pilot One"), pilot(6, "Pilot Two")};
    const struct {
        const char *why;
        const char *ticker;
        qint64 director;
        const char *expected;
    } cases[] = {
        {"director signed in", "ABC", 5, "[ABC] \u00B7 registered via Pilot One"},
        {"director not among the characters", "ABC", 9, "[ABC]"},
        {"empty ticker", "", 0, "[]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(views::corporationSubtitle(QString::fromUtf8(c.ticker), c.director, characters),
                  QString::fromUtf8(c.expected));
    }
}

TEST(SidebarRows, ErrorWinsOverBusyAndTheMessageFallsBack)
{
    // All four flag combinations: the first argument alone turns every result into Error, the
    // second gives Busy only when the first is false.
    EXPECT_EQ(views::characterRowBadge(false, false), views::RowBadge::None);
    EXPECT_EQ(views::characterRowBadge(false, true), views::RowBadge::Busy);
    EXPECT_EQ(views::characterRowBadge(true, true), views::RowBadge::Error);
    EXPECT_EQ(views::characterRowBadge(true, false), views::RowBadge::Error);
    // A present but empty message is passed through as is; only an absent one (nullopt) falls back
    // to the generic text.
    EXPECT_EQ(views::syncErrorMessage(QString()), QString()) << "an empty entry shows an empty message";
    EXPECT_EQ(views::syncErrorMessage(QStringLiteral("Token expired")), QStringLiteral("Token expired"));
    EXPECT_EQ(views::syncErrorMessage(std::nullopt),
              QStringLiteral("An error occurred while syncing this character."));
}

TEST(SidebarRows, LiveRecordIsTheFirstStoredWithTheSameId)
{
    records::EVECharacter stale = pilot(1, "Old Name");
    // Id 1 appears twice, and the first match "New Name" wins over the later "Duplicate"; with no
    // match at all the stale record itself comes back.
    const std::vector<records::EVECharacter> list{pilot(2, "Other"), pilot(1, "New Name"), pilot(1, "Duplicate")};
    EXPECT_EQ(views::liveCharacter(list, stale).name, QStringLiteral("New Name"));
    EXPECT_EQ(views::liveCharacter({}, stale).name, QStringLiteral("Old Name"));
}

TEST(SidebarNameLayout, BreaksBetweenWordsAndCutsOnlyWhatNeverFits)
{
    const QFont headline = views::style::font(views::style::TextStyle::Headline);
    const QFontMetrics full(headline);
    // Builds metrics for the headline font scaled by a factor, so widths can be taken at the
    // three-quarter size the layout may shrink to.
    const auto at = [&headline](qreal scale) {
        QFont font = headline;
        font.setPointSizeF(headline.pointSizeF() * scale);
        return QFontMetrics(font);
    };
    const QChar ellipsis(0x2026);
    // Widths come from the headline font's own advances: +4 or +2 leaves room for the wanted line,
    // -2 makes "Northwind" just too wide at full size, and a width of exactly "Northwind" at 0.75
    // cannot hold the 27-letter word even at the smallest font.
    const struct {
        const char *why;
        const char *name;
        int width;
        QStringList lines; // empty: cut, checked below
        bool shrunk;
    } cases[] = {
        {"a short name on one line", "Aria Vell", full.horizontalAdvance(QStringLiteral("Aria Vell")) + 4,
         {"Aria Vell"}, false},
        {"two lines between words", "Quiet Ledger Inc.", full.horizontalAdvance(QStringLiteral("Quiet Ledger")) + 2,
         {"Quiet Ledger", "Inc."}, false},
        {"a word a little wider than the row shrinks the font, never breaks", "Northwind Salvage",
         full.horizontalAdvance(QStringLiteral("Northwind")) - 2, {"Northwind", "Salvage"}, true},
        {"a word too wide even at three quarters is cut", "Northwindsalvageandrecovery",
         at(0.75).horizontalAdvance(QStringLiteral("Northwind")), {}, true},
        {"a name of more than two lines at three quarters ends cut", "Bren Okafor with a very long name indeed",
         at(0.75).horizontalAdvance(QStringLiteral("Okafor with")), {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QString name = QString::fromLatin1(c.name);
        const views::SidebarNameLayout layout = views::sidebarNameLayout(name, c.width);
        // Every layout, cut or not, has one or two lines, a font no smaller than three quarters of
        // the headline less a rounding tolerance, and lines that fit the width at its own font.
        ASSERT_FALSE(layout.lines.isEmpty());
        EXPECT_LE(layout.lines.size(), 2);
        // Whether the font shrank is read from the point size alone.
        EXPECT_EQ(layout.font.pointSizeF() < headline.pointSizeF(), c.shrunk);
        EXPECT_GE(layout.font.pointSizeF(), headline.pointSizeF() * 0.75 - 1e-6);
        const QFontMetrics metrics(layout.font);
        for (const QString &line : layout.lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(layout.lines, c.lines);
            continue;
        }
        // Cut at the end of the last line only, and only after whole words before it.
        EXPECT_TRUE(layout.lines.last().endsWith(ellipsis));
        // Joining the lines with a space and dropping the trailing ellipsis gives the text shown;
        // it must be a prefix of the name, so the cut only removes text from the end.
        const QString shown = layout.lines.join(u' ').chopped(1);
        EXPECT_TRUE(name.startsWith(shown)) << shown.toStdString();
        if (layout.lines.size() == 2) {
            // With two lines, the first must be whole words followed by the space the break
            // replaced.
            EXPECT_TRUE(name.startsWith(layout.lines.first() + u' ')) << "the first line ends between words";
        }
    }
}

TEST(CooldownEnd, EarliestRunningCooldownOnly)
{
    // now is fixed in UTC so each stamp below is an exact offset from it.
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    const std::vector<records::EVECharacter> characters{pilot(1, "A"), pilot(2, "B"), pilot(3, "C")};
    // The expected waits follow a 60-second cooldown per stamp. Stamps 18, 50 and 70 seconds old
    // leave 42 s, 10 s and none, so the answer is the earliest end, 10 000 ms. A future stamp is
    // capped at one full cooldown, and stamps of unknown ids or invalid times are skipped.
    const struct {
        const char *why;
        QHash<qint64, QDateTime> stamps;
        std::optional<qint64> wait;
    } cases[] = {
        {"nobody refreshed by hand", {}, std::nullopt},
        {"all cooldowns over", {{1, now.addSecs(-60)}, {2, now.addSecs(-600)}}, std::nullopt},
        {"the earliest end counts", {{1, now.addSecs(-18)}, {2, now.addSecs(-50)}, {3, now.addSecs(-70)}}, 10'000},
        {"just stamped", {{1, now}}, 60'000},
        {"a stamp in the future is looked at again within one cooldown", {{1, now.addSecs(3600)}}, 60'000},
        {"a stamp of a removed character is ignored", {{9, now}}, std::nullopt},
        {"an invalid stamp is ignored", {{1, QDateTime()}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(views::nextCooldownEndMs(characters, c.stamps, now), c.wait);
    }
}

} // namespace sidebar_items_test
