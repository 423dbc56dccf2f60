/*
 * Checks the character and corporation records: image addresses built from IDs and the image host
 * setting, identity by ID, JSON with absent optionals left out and dates as seconds since
 * 2001-01-01, skill point rates, jump fatigue text and compact ISK amounts. The EnglishLocale
 * fixture fixes number formatting for the tests that format amounts and restores the system locale
 * after each.
 */
#include "records/CharacterRecords.h"

#include <QLocale>
#include <QSettings>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "platform/Hosts.h"
#include "platform/Settings.h"

using records::EVECharacter;
using common::json::Json;

namespace {

// Number texts follow the user's locale; these cases are written for English.
class EnglishLocale : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

records::EVECharacter character(qint64 id, const char *name)
{
    records::EVECharacter c;
    c.id = id;
    c.name = QString::fromLatin1(name);
    return c;
}


TEST(CharacterRecords, ImageAddressesFollowTheRecordKind)
{
    // A portrait is asked for at size 128 and a logo at 64. No corporationID means no corporation
    // logo, and an alliance name without an ID gives no alliance logo.
    records::EVECharacter pilot = character(123, "Pilot");
    EXPECT_EQ(pilot.portraitURL().path(), QStringLiteral("/characters/123/portrait"));
    EXPECT_EQ(pilot.portraitURL().query(), QStringLiteral("size=128"));
    EXPECT_EQ(pilot.corporationLogoURL(), std::nullopt);
    pilot.allianceName = QStringLiteral("Named but no ID");
    EXPECT_EQ(pilot.allianceLogoURL(), std::nullopt);
    // Any set ID makes an address, even -5.
    pilot.corporationID = -5;
    EXPECT_EQ(pilot.corporationLogoURL()->path(), QStringLiteral("/corporations/-5/logo"));
    EXPECT_EQ(pilot.corporationLogoURL()->query(), QStringLiteral("size=64"));
    pilot.isCorporation = false;
    EXPECT_EQ(pilot.portraitURL().path(), QStringLiteral("/characters/123/portrait"));

    // With isCorporation true, the portrait is the corporation logo at the record's own ID, 456,
    // not at its corporationID, and it keeps portrait size 128.
    records::EVECharacter standIn = character(456, "Corp");
    standIn.corporationID = 1;
    standIn.isCorporation = true;
    EXPECT_EQ(standIn.portraitURL().path(), QStringLiteral("/corporations/456/logo"));
    EXPECT_EQ(standIn.portraitURL().query(), QStringLiteral("size=128"));

    records::EVECorporation corp;
    corp.id = 98000001;
    corp.allianceID = 99000001;
    EXPECT_EQ(corp.logoURL().path(), QStringLiteral("/corporations/98000001/logo"));
    EXPECT_EQ(corp.allianceLogoURL()->path(), QStringLiteral("/alliances/99000001/logo"));
}

// A list paints a portrait per row; pointing the image host elsewhere while the
// application runs moves the next portrait with it.
TEST(CharacterRecords, PortraitsFollowTheImageHostChangedMidRun)
{
    const records::EVECharacter pilot = character(123, "Pilot");
    const QString key = platform::hostSettingKey(platform::Host::Images);
    // QSettings with these names and platform::Settings reach the same store, and the address is
    // read afresh on each call, so each change shows at once; removing the key falls back to the
    // public image server.
    QSettings store(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
    store.setValue(key, QStringLiteral("http://127.0.0.1:4101"));
    EXPECT_EQ(pilot.portraitURL().toString(), QStringLiteral("http://127.0.0.1:4101/characters/123/portrait?size=128"));
    platform::Settings().setValue(key, QStringLiteral("http://127.0.0.1:4102"));
    EXPECT_EQ(pilot.portraitURL().toString(), QStringLiteral("http://127.0.0.1:4102/characters/123/portrait?size=128"));
    store.remove(key);
    EXPECT_EQ(pilot.portraitURL().toString(), QStringLiteral("https://images.evetech.net/characters/123/portrait?size=128"));
}

TEST(CharacterRecords, IdentityIsTheIdExceptForWalletDivisions)
{
    // Records compare and hash by id alone, so a renamed record still matches.
    const records::EVECharacter a = character(1, "A");
    const records::EVECharacter renamed = character(1, "B");
    const records::EVECharacter other = character(2, "A");
    EXPECT_EQ(a, renamed);
    EXPECT_EQ(qHash(a), qHash(renamed));
    EXPECT_NE(a, other);

    // A wallet division compares every field: the same division and name with balances 10 and 11
    // differ.
    const records::EVECorpWalletDivision d1{1, QStringLiteral("Master"), 10};
    EXPECT_NE(d1, (records::EVECorpWalletDivision{1, QStringLiteral("Master"), 11}));

    // Roles compare and hash with their order ignored.
    const records::CorpRoles r1{{QStringLiteral("Director"), QStringLiteral("Trader")}};
    const records::CorpRoles r2{{QStringLiteral("Trader"), QStringLiteral("Director")}};
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(qHash(r1), qHash(r2));
}

TEST(CharacterRecords, JsonWritesOnlyPresentOptionalsAndReadsNullAsAbsent)
{
    // A record with only id and name writes just those two keys, and reading it back leaves the
    // optional fields absent.
    const records::EVECharacter bare = character(7, "Bare");
    const Json written = records::toJson(bare);
    EXPECT_EQ(written, Json::parse(R"({"id":7,"name":"Bare"})"));
    const auto back = records::EVECharacter::fromJson(written);
    EXPECT_EQ(back.name, QStringLiteral("Bare"));
    EXPECT_EQ(back.birthday, std::nullopt);

    records::EVECharacter full = bare;
    full.corporationID = 98000001;
    full.securityStatus = -1.5;
    // 2001-01-02 00:00:01.500 UTC is one day and one and a half seconds past 2001-01-01: 86400 + 1
    // + 0.5 = 86401.5.
    full.birthday = QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), QTimeZone::utc());
    full.isCorporation = false;
    const Json fullJson = records::toJson(full);
    EXPECT_EQ(fullJson.at("birthday"), 86401.5) << "dates are seconds since 2001-01-01";
    const auto fullBack = records::EVECharacter::fromJson(fullJson);
    EXPECT_EQ(fullBack.birthday, full.birthday);
    EXPECT_EQ(fullBack.securityStatus, -1.5);
    EXPECT_EQ(fullBack.isCorporation, false);

    // An explicit null reads as absent; a missing name, or an id given as text, throws JsonError.
    EXPECT_EQ(records::EVECharacter::fromJson(Json::parse(R"({"id":7,"name":"x","corporationID":null})")).corporationID,
              std::nullopt);
    EXPECT_THROW((void)records::EVECharacter::fromJson(Json::parse(R"({"id":7})")), common::json::JsonError);
    EXPECT_THROW((void)records::EVECharacter::fromJson(Json::parse(R"({"id":"7","name":"x"})")), common::json::JsonError);
}

TEST(CharacterRecords, CorporationJsonNestsItsRoles)
{
    records::EVECorporation corp;
    corp.id = 98000001;
    corp.name = QStringLiteral("Corp");
    corp.ticker = QStringLiteral("CRP");
    corp.directorCharacterID = 90000001;
    corp.memberCount = 12;
    corp.roles.roles = {QStringLiteral("Director")};
    const Json j = records::toJson(corp);
    // Roles are written as an object holding a roles array, not as a bare array. An empty array
    // reads back; a missing roles key throws.
    EXPECT_EQ(j.at("roles"), Json::parse(R"({"roles":["Director"]})"));
    const auto back = records::EVECorporation::fromJson(j);
    EXPECT_EQ(back.roles, corp.roles);
    EXPECT_EQ(back.memberCount, 12);
    EXPECT_EQ(back.directorCharacterID, 90000001);

    Json emptyRoles = j;
    emptyRoles["roles"] = Json::parse(R"({"roles":[]})");
    EXPECT_TRUE(records::EVECorporation::fromJson(emptyRoles).roles.roles.isEmpty());
    Json noRoles = j;
    noRoles.erase("roles");
    EXPECT_THROW((void)records::EVECorporation::fromJson(noRoles), common::json::JsonError);
}

TEST(CharacterRecords, DetailRecordsRoundTripWithTheirOwnKeys)
{
    // The input has no bonusRemaps, so it stays absent and the written JSON keeps only the five
    // attributes.
    const auto attrs = records::EVECharacterAttributes::fromJson(
        Json::parse(R"({"charisma":20,"intelligence":27,"memory":21,"perception":17,"willpower":19})"));
    EXPECT_EQ(attrs.bonusRemaps, std::nullopt);
    EXPECT_EQ(records::toJson(attrs).size(), 5u) << "absent optionals are left out";
    // The rate per minute is the first attribute plus half the second, times 60 for an hour: (27 +
    // 21 × 0.5) × 60 = 2250. An unrecognised ID adds nothing, so 1 and 166 give 21 × 0.5 × 60, and
    // two unrecognised IDs give 0.
    EXPECT_DOUBLE_EQ(attrs.spPerHour(165, 166), 2250.0);
    EXPECT_DOUBLE_EQ(attrs.spPerHour(1, 166), 21 * 0.5 * 60);
    EXPECT_DOUBLE_EQ(attrs.spPerHour(1, 2), 0.0);

    records::EVECharacterInfo info;
    info.walletBalance = 1e9;
    info.shipTypeID = 587;
    info.shipTypeName = QStringLiteral("Rifter");
    info.solarSystemID = 30000142;
    info.solarSystemName = QStringLiteral("Jita");
    info.regionName = QStringLiteral("The Forge");
    // Absent optionals are left out, while jumpClones is written as an empty array even when there
    // are none; an unset shipPilotName reads back as an empty string.
    const Json j = records::toJson(info);
    EXPECT_FALSE(j.contains("locationName"));
    EXPECT_FALSE(j.contains("lastCloneJumpDate"));
    EXPECT_EQ(j.at("jumpClones"), Json::array());
    info.jumpClones.push_back({5, QStringLiteral("Amarr"), QStringLiteral("station"), {22118, 9899}});
    const auto back = records::EVECharacterInfo::fromJson(records::toJson(info));
    ASSERT_EQ(back.jumpClones.size(), 1u);
    EXPECT_EQ(back.jumpClones[0].implants, (std::vector<qint64>{22118, 9899}));
    EXPECT_EQ(back.shipPilotName, QString());

    // Fatigue uses its own snake-case key, and 10.0 is ten seconds past 2001-01-01 UTC.
    const auto fatigue = records::EVECharacterFatigue::fromJson(Json::parse(R"({"last_jump_date":10.0})"));
    EXPECT_EQ(fatigue.lastJumpDate, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), QTimeZone::utc()));
    EXPECT_EQ(records::toJson(fatigue), Json::parse(R"({"last_jump_date":10.0})"));
}

TEST(CharacterRecords, FatigueTextDropsMinutesOnceItRunsForDays)
{
    const QDateTime now(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());
    // A missing or past expiry, or one under a minute away, shows 0m. Seconds are dropped, so 125
    // is 2m, and a zero minute part is left out, so 3600 is 1h. From a day on, minutes are
    // dropped: 86400 + 59 × 60 is 1d and 90000 is 1d 1h.
    const struct {
        std::optional<qint64> seconds;
        const char *text;
    } cases[] = {
        {std::nullopt, "0m"}, {-100, "0m"},  {30, "0m"},     {59, "0m"},     {125, "2m"},
        {3600, "1h"},         {3660, "1h 1m"}, {7200, "2h"}, {86400, "1d"},  {86400 + 59 * 60, "1d"},
        {90000, "1d 1h"},     {93600, "1d 2h"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        records::EVECharacterFatigue f;
        if (c.seconds)
            f.jumpFatigueExpireDate = now.addSecs(*c.seconds);
        EXPECT_EQ(f.remainingText(now), QString::fromLatin1(c.text));
    }
}

using CharacterRecordTexts = EnglishLocale;

TEST_F(CharacterRecordTexts, CompactIskAmountsCarryTheirSign)
{
    // Amounts under 1,000 show plainly, 1,000 and above in K, -2,500,000 in M and 3.2e9 in B, each
    // with two decimals and a sign. 999,999 stays in K and rounds to 1,000.00K rather than 1.00M;
    // zero gets a plus, and no amount shows as a dash.
    const struct {
        std::optional<double> amount;
        const char *text;
    } cases[] = {
        {-2500000, "-2.50M ISK"}, {1234, "+1.23K ISK"},        {999.5, "+999.50 ISK"},
        {3.2e9, "+3.20B ISK"},    {999999, "+1,000.00K ISK"},  {1000, "+1.00K ISK"},
        {999.99, "+999.99 ISK"},  {0, "+0.00 ISK"},            {std::nullopt, "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        records::EVEWalletJournalEntry e;
        e.amount = c.amount;
        EXPECT_EQ(e.formattedAmount(), QString::fromLatin1(c.text));
    }

    // A buy total is quantity × unit price shown as negative: 10 × 150,000 = 1.5M, so -1.50M. A
    // zero total shows +0.00 even for a buy, and the unit price carries no sign and no K.
    records::EVEWalletTransaction buy;
    buy.quantity = 10;
    buy.unitPrice = 150000;
    buy.isBuy = true;
    EXPECT_EQ(buy.formattedTotal(), QStringLiteral("-1.50M ISK"));
    buy.unitPrice = 0;
    EXPECT_EQ(buy.formattedTotal(), QStringLiteral("+0.00 ISK"));
    buy.unitPrice = 1234.5;
    EXPECT_EQ(buy.formattedUnitPrice(), QStringLiteral("1,234.50 ISK"));
}

} // namespace
