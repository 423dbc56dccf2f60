/*
 * Checks the pure pieces behind the combat list. filterEntries merges full killmails and stubs
 * into one list ordered by falling ID, then applies a type filter and a search over victim ship,
 * system, pilot and corporation names. countText, bannerText and contentState choose the count
 * line, the banner and the page. PromotionGate lets only one stub promotion run at a time. The
 * helpers build minimal records, and ids() reduces a result to its IDs in order so whole lists
 * compare in one check.
 */
#include "views/killmails/CombatList.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace views::killmails;
using Kind = CombatEntry::Kind;

namespace {

// A full killmail with only the fields the search reads. Every row gets the same region, which
// lets the "forge" case show that the region is never searched.
records::EVEKillmail full(qint64 id, bool isLoss, const char *ship, const char *system = "Jita")
{
    records::EVEKillmail k;
    k.id = id;
    k.isLoss = isLoss;
    k.victim.shipTypeName = QString::fromUtf8(ship);
    k.solarSystemName = QString::fromUtf8(system);
    k.regionName = QStringLiteral("The Forge");
    return k;
}

records::EVEKillmailStub stub(qint64 id, bool isLoss)
{
    // A stub carries no ship and no names, so no search can match it. Its fourth field is left
    // empty.
    return records::EVEKillmailStub{id, QStringLiteral("abc"), isLoss, std::nullopt};
}

std::vector<qint64> ids(const std::vector<CombatEntry> &entries)
{
    std::vector<qint64> out;
    for (const auto &e : entries)
        out.push_back(e.id);
    return out;
}

} // namespace

TEST(CombatList, FiltersSearchesAndMergesByID)
{
    auto pilotKill = full(100, false, "Rifter");
    pilotKill.victim.characterName = QStringLiteral("Ann Blank");
    auto corpLoss = full(105, true, "Merlin", "Amarr");
    corpLoss.victim.corporationName = QStringLiteral("Blue Corp");
    // 101 puts "Rifter" both in its region and in an attacking pilot's name. The "RIFTER" case
    // still returns only 100, so neither of those is searched.
    auto regionOnly = full(101, false, "Catalyst", "Perimeter");
    regionOnly.regionName = QStringLiteral("Rifterland");
    records::EVEKillmail::Attacker attacker;
    attacker.participant.characterName = QStringLiteral("Rifter Pilot");
    regionOnly.attackers = {attacker};
    const std::vector<records::EVEKillmail> kills{pilotKill, corpLoss, regionOnly};
    // Stubs 110 and 90 sit on either side of the full IDs, so the All case shows that the merge
    // goes by ID and does not put full rows first.
    const std::vector<records::EVEKillmailStub> stubs{stub(110, false), stub(90, true)};

    const struct {
        const char *why;
        TypeFilter filter;
        const char *search;
        std::vector<qint64> ids;
    } cases[] = {
        {"all: full and stubs interleaved by ID", TypeFilter::All, "", {110, 105, 101, 100, 90}},
        {"kills: no losses of either kind", TypeFilter::Kills, "", {110, 101, 100}},
        {"losses", TypeFilter::Losses, "", {105, 90}},
        {"upper-case query, lower-case ship", TypeFilter::All, "RIFTER", {100}},
        {"the system name", TypeFilter::All, "perimeter", {101}},
        {"only the region", TypeFilter::All, "forge", {}},
        {"an id", TypeFilter::All, "105", {}},
        {"a blank: names holding one, never stubs", TypeFilter::All, " ", {105, 100}},
        {"corporation", TypeFilter::Losses, "blue", {105}},
        {"search still under the type filter", TypeFilter::Kills, "blue", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ids(filterEntries(kills, stubs, c.filter, QString::fromUtf8(c.search))), c.ids);
    }
    // The third field is the entry's position in its own source list: stub 110 is stubs[0], and
    // loss 105 is kills[1].
    const auto all = filterEntries(kills, stubs, TypeFilter::All, QString());
    EXPECT_EQ(all.front(), (CombatEntry{Kind::Stub, 110, 0}));
    EXPECT_EQ(all.at(1), (CombatEntry{Kind::Full, 105, 1}));
}

TEST(CombatList, CountBannerAndContent)
{
    // Grouping separators follow the default locale, which this call sets for the whole process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The total adds the full and stub counts: 1000 + 300 gives 1,300, shown beside the 1,234
    // shown rows.
    EXPECT_EQ(countText(1234, 1000, 300), QStringLiteral("1,234 of 1,300"));
    EXPECT_EQ(countText(12, 5, 7), QStringLiteral("12 of 12")) << "stubs count in the total";
    EXPECT_EQ(countText(0, 4, 0), QStringLiteral("0 of 4"));

    using Progress = std::optional<app::PromotionProgress>;
    // A running scan's banner wins over progress. Progress shows only while done is below total,
    // so 10/10, 0/0 and no progress all give no banner.
    const struct {
        bool scanning;
        Progress progress;
        std::optional<QString> banner;
    } banners[] = {
        {true, app::PromotionProgress{3, 10}, QStringLiteral("Backfilling historical killmails from zKillboard…")},
        {false, app::PromotionProgress{3, 10}, QStringLiteral("Resolving 3 / 10 historical killmails…")},
        {false, app::PromotionProgress{1000, 2500}, QStringLiteral("Resolving 1,000 / 2,500 historical killmails…")},
        {false, app::PromotionProgress{10, 10}, std::nullopt},
        {false, app::PromotionProgress{0, 0}, std::nullopt},
        {false, std::nullopt, std::nullopt},
    };
    for (const auto &b : banners)
        EXPECT_EQ(bannerText(b.scanning, b.progress), b.banner);

    // Loading is chosen only when a load is running and nothing at all is held.
    EXPECT_EQ(contentState(true, 0, 0), CombatContent::Loading);
    EXPECT_EQ(contentState(false, 0, 0), CombatContent::Empty);
    EXPECT_EQ(contentState(true, 0, 3), CombatContent::List) << "stubs alone never show the loading text";
    EXPECT_EQ(contentState(true, 2, 0), CombatContent::List) << "a reload keeps the list";

    EXPECT_EQ(typeFilterFromText(QStringLiteral("Kills")), TypeFilter::Kills);
    // The text must match exactly, so the lower-case name gives no filter.
    EXPECT_EQ(typeFilterFromText(QStringLiteral("kills")), std::nullopt);
}

TEST(CombatList, OnePromotionAtATime)
{
    // The gate holds one ID. tryBegin refuses while an ID is set, and end clears it.
    PromotionGate gate;
    EXPECT_TRUE(gate.tryBegin(7));
    EXPECT_FALSE(gate.tryBegin(8)) << "a second double-click is dropped, not queued";
    EXPECT_EQ(gate.promotingID(), 7);
    gate.end();
    EXPECT_TRUE(gate.tryBegin(8));
    EXPECT_EQ(gate.promotingID(), 8);
}
