/*
 * Tests market order records: state names and colours, the price, volume and total texts in a
 * given locale, the expiry and its text, and strict JSON coding over fixed coding keys. The order
 * helper fills all fourteen keys. The JSON tests walk codingKeys so that each key is checked for
 * presence, type and exact name.
 */
#include "records/MarketOrderRecords.h"

#include <limits>

#include <QLocale>

#include <gtest/gtest.h>

#include "common/Dates.h"
#include "records/SkillTexts.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace market_order_records_test {

using records::EVEMarketOrder;
using common::json::Json;
using common::json::JsonError;
using Color = records::EVEMarketOrder::StateColor;

namespace {

// Locales are passed to the formatters rather than set as the default, so these tests leave the
// global locale alone.
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale de(QLocale::German, QLocale::Germany);

const QDateTime issued = QDateTime(QDate(2030, 5, 1), QTime(12, 0), Qt::UTC);

// A buy order with a quarter of its volume left and a 90-day duration, issued at issued.
records::EVEMarketOrder order()
{
    records::EVEMarketOrder o;
    o.id = 6789012345;
    o.typeID = 34;
    o.typeName = QStringLiteral("Tritanium");
    o.locationID = 60003760;
    o.locationName = QStringLiteral("Jita IV - Moon 4 - Caldari Navy Assembly Plant");
    o.regionName = QStringLiteral("The Forge");
    o.volumeTotal = 1000000;
    o.volumeRemain = 250000;
    o.price = 4.5;
    o.isBuyOrder = true;
    o.state = QStringLiteral("active");
    o.issued = issued;
    o.duration = 90;
    o.range = QStringLiteral("station");
    return o;
}

} // namespace

TEST(MarketOrder, StateNamesAndColours)
{
    // Only exact lowercase states get colours. The name is title-cased word by word, so "EXPIRED"
    // reads "Expired" but stays Secondary.
    const struct {
        const char *state;
        const char *name;
        Color color;
    } cases[] = {
        {"active", "Active", Color::Green},
        {"cancelled", "Cancelled", Color::Secondary},
        {"expired", "Expired", Color::Orange},
        {"Active", "Active", Color::Secondary},
        {"EXPIRED", "Expired", Color::Secondary},
        {"partially filled", "Partially Filled", Color::Secondary},
        {"", "", Color::Secondary},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        auto o = order();
        o.state = QString::fromLatin1(c.state);
        EXPECT_EQ(o.stateDisplayName(), QString::fromLatin1(c.name));
        EXPECT_EQ(o.stateColor(), c.color);
    }
}

TEST(MarketOrder, NumberTexts)
{
    // Volume shows just the remaining units when nothing is filled, and otherwise remaining over
    // total. The total is remaining times price, so 250,000 at 1,234.50 gives 308,625,000.00. The
    // value 0.125 is exact in binary, so its 0.12 result is a true tie rounded to even.
    const struct {
        const char *why;
        qint64 remain;
        qint64 total;
        double price;
        const QLocale &locale;
        const char *priceText;
        const char *volume;
        const char *totalText;
    } cases[] = {
        {"a fresh order shows one number", 10, 10, 2.5, us, "2.50 ISK", "10", "25.00 ISK"},
        {"open units come first", 0, 10, 2.5, us, "2.50 ISK", "0 / 10", "0.00 ISK"},
        {"grouped in the locale", 250000, 1000000, 1234.5, us, "1,234.50 ISK", "250,000 / 1,000,000",
         "308,625,000.00 ISK"},
        {"the locale's separators", 250000, 1000000, 1234.5, de, "1.234,50 ISK", "250.000 / 1.000.000",
         "308.625.000,00 ISK"},
        {"a free order", 5, 5, 0, us, "0.00 ISK", "5", "0.00 ISK"},
        {"ties round to even", 1, 1, 0.125, us, "0.12 ISK", "1", "0.12 ISK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto o = order();
        o.volumeRemain = c.remain;
        o.volumeTotal = c.total;
        o.price = c.price;
        EXPECT_EQ(o.formattedPrice(c.locale), QString::fromUtf8(c.priceText));
        EXPECT_EQ(o.formattedVolume(c.locale), QString::fromUtf8(c.volume));
        EXPECT_EQ(o.formattedTotal(c.locale), QString::fromUtf8(c.totalText));
    }
}

TEST(MarketOrder, ExpiryIsWholeDaysAfterIssue)
{
    auto o = order();
    o.duration = 90;
    // The expiry is issued plus duration whole days of 86400 seconds.
    EXPECT_EQ(o.expiry(), issued.addSecs(90 * 86400));
    // An order is expired once now reaches its expiry. One second before, the text shows the date,
    // and at the exact second it shows Expired. A zero duration is expired at its issue time but
    // not a second earlier.
    const struct {
        const char *why;
        qint64 duration;
        QDateTime now;
        bool expired;
    } cases[] = {
        {"ahead", 90, issued.addDays(89), false},
        {"one second ahead", 1, issued.addSecs(86399), false},
        {"exactly now", 1, issued.addSecs(86400), true},
        {"past", 1, issued.addDays(2), true},
        {"a zero duration ends at issue", 0, issued, true},
        {"a zero duration issued in the future", 0, issued.addSecs(-1), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        o.duration = c.duration;
        const QString expected =
            c.expired ? QStringLiteral("Expired") : records::abbreviatedDateText(o.expiry(), us);
        EXPECT_EQ(o.expiryText(c.now, us), expected);
    }
    o.duration = 3;
    // Three days after 1 May 2030 gives this abbreviated US date.
    EXPECT_EQ(o.expiryText(issued, us), QStringLiteral("May 4, 2030"));
}

TEST(MarketOrder, CorruptDurationsDoNotOverflow)
{
    // The largest duration must still give an expiry after issue, and the most negative one must
    // read as expired.
    auto o = order();
    o.duration = std::numeric_limits<qint64>::max();
    EXPECT_GT(o.expiry(), issued);
    o.duration = std::numeric_limits<qint64>::min();
    EXPECT_EQ(o.expiryText(issued, us), QStringLiteral("Expired"));
}

TEST(MarketOrderJson, RoundTripWritesExactlyTheFourteenKeys)
{
    const auto o = order();
    const Json json = toJson(o);
    ASSERT_EQ(json.size(), records::EVEMarketOrder::codingKeys.size());
    for (const auto key : records::EVEMarketOrder::codingKeys) {
        SCOPED_TRACE(records::EVEMarketOrder::codingKeyText(key));
        EXPECT_TRUE(json.contains(records::EVEMarketOrder::codingKeyText(key)));
    }
    // issued is written as the reference seconds that common::toReferenceSeconds gives.
    EXPECT_DOUBLE_EQ(json.at("issued").get<double>(), common::toReferenceSeconds(issued));

    // The JSON passes through encode and parse before decoding, and re-encoding must give it back
    // unchanged.
    const auto back = records::EVEMarketOrder::fromJson(common::json::parse(common::json::encode(json)));
    EXPECT_EQ(toJson(back), json);
    EXPECT_EQ(back.issued, o.issued);
    EXPECT_EQ(back.isBuyOrder, true);
    EXPECT_EQ(back.range, QStringLiteral("station"));

    // An unknown key such as escrow is dropped when decoding.
    Json extra = json;
    extra["escrow"] = 125.0;
    EXPECT_EQ(toJson(records::EVEMarketOrder::fromJson(extra)), json);
}

TEST(MarketOrderJson, EveryKeyIsRequiredWithItsType)
{
    const Json json = toJson(order());
    // Every coding key is required: both a missing key and a null value throw.
    for (const auto key : records::EVEMarketOrder::codingKeys) {
        const char *name = records::EVEMarketOrder::codingKeyText(key);
        SCOPED_TRACE(name);
        Json missing = json;
        missing.erase(name);
        EXPECT_THROW((void)records::EVEMarketOrder::fromJson(missing), JsonError);
        Json null = json;
        null[name] = nullptr;
        EXPECT_THROW((void)records::EVEMarketOrder::fromJson(null), JsonError);
    }
    // Dates must be numbers, isBuyOrder a JSON boolean, price a number, duration a whole number
    // and range a string.
    const struct {
        const char *key;
        Json value;
    } wrong[] = {
        {"issued", "2030-05-01T12:00:00Z"},
        {"isBuyOrder", 1},
        {"price", "4.5"},
        {"duration", 90.5},
        {"range", 1},
    };
    for (const auto &w : wrong) {
        SCOPED_TRACE(w.key);
        Json broken = json;
        broken[w.key] = w.value;
        EXPECT_THROW((void)records::EVEMarketOrder::fromJson(broken), JsonError);
    }
}

TEST(MarketOrderJson, CodingKeysLookUpExactly)
{
    // Text lookup is exact: every key's text finds that key again, while a different case, snake
    // case or empty text finds nothing.
    for (const auto key : records::EVEMarketOrder::codingKeys) {
        SCOPED_TRACE(records::EVEMarketOrder::codingKeyText(key));
        EXPECT_EQ(records::EVEMarketOrder::codingKeyFromText(QString::fromLatin1(records::EVEMarketOrder::codingKeyText(key))), key);
    }
    EXPECT_FALSE(records::EVEMarketOrder::codingKeyFromText(u"TypeID"));
    EXPECT_FALSE(records::EVEMarketOrder::codingKeyFromText(u"type_id"));
    EXPECT_FALSE(records::EVEMarketOrder::codingKeyFromText(u""));
}

} // namespace market_order_records_test
