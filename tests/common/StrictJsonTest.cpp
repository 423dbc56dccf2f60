#include "common/StrictJson.h"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

using common::json::Json;
using common::json::JsonError;
using common::json::ObjectReader;

namespace {

// The member text is parsed, so the cases exercise what the parser really stores
// (non-negative integers arrive as unsigned; 1e400 is refused by the parser itself).
Json value(const std::string &text)
{
    return common::json::parse(text);
}

std::string nested(int depth, const std::string &inner = "1")
{
    // nested(3) gives "[[[1]]]", i.e. three levels of arrays.
    return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

} // namespace

TEST(StrictJson, IntegersAreExactJsonIntegersWithinInt64)
{
    const struct {
        const char *text;
        // nullopt marks a text that must end in JsonError instead of a value.
        std::optional<qint64> expected;
    } cases[] = {
        {"0", 0},
        {"-17", -17},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},   // 2^63, stored unsigned
        {"18446744073709551615", std::nullopt},  // 2^64-1
        {"-9223372036854775809", std::nullopt},  // parsed as a double
        {"12.5", std::nullopt},
        {"12.0", std::nullopt},
        {"1e3", std::nullopt},
        {"true", std::nullopt},
        {"\"5\"", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // value() runs inside the assertion, so a parse error also counts as the expected
        // JsonError.
        if (c.expected)
            EXPECT_EQ(common::json::toInt(value(c.text)), *c.expected);
        else
            EXPECT_THROW((void)common::json::toInt(value(c.text)), JsonError);
    }
}

TEST(StrictJson, DoublesAcceptAnyFiniteNumberButNoBoolean)
{
    const struct {
        const char *text;
        std::optional<double> expected;
    } cases[] = {
        {"12.5", 12.5},
        {"-3", -3.0},
        {"18446744073709551615", 18446744073709551615.0},
        {"1e-3", 0.001},
        {"1e400", std::nullopt},
        {"false", std::nullopt},
        {"true", std::nullopt},
        {"\"1.5\"", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected)
            EXPECT_DOUBLE_EQ(common::json::toDouble(value(c.text)), *c.expected);
        else
            EXPECT_THROW((void)common::json::toDouble(value(c.text)), JsonError);
    }
    EXPECT_THROW((void)value("1e400"), JsonError) << "the parser refuses it, before any reader sees it";
    for (const double built : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW((void)common::json::toDouble(Json(built)), JsonError) << built;
}

TEST(StrictJson, BooleansAndStringsHaveExactKinds)
{
    EXPECT_TRUE(common::json::toBool(value("true")));
    EXPECT_THROW((void)common::json::toBool(value("1")), JsonError);
    EXPECT_THROW((void)common::json::toBool(value("\"true\"")), JsonError);

    // Escapes, including a surrogate pair, must decode into the expected QString.
    EXPECT_EQ(common::json::toString(value("\"J\\u00f6rg \\ud83d\\ude80\"")), QStringLiteral(u"Jörg 🚀"));
    EXPECT_THROW((void)common::json::toString(value("5")), JsonError);
    EXPECT_THROW((void)common::json::toString(value("null")), JsonError);
}

TEST(StrictJson, RequiredAndOptionalMembers)
{
    const Json object = value(R"({"id": 7, "name": "Ana", "ratio": 2, "nothing": null,
                                  "flag": false, "unknown": {"deep": [1, 2]}})");
    const ObjectReader reader(object, "character");

    EXPECT_EQ(reader.requiredInt("id"), 7);
    EXPECT_EQ(reader.requiredString("name"), QStringLiteral("Ana"));
    EXPECT_DOUBLE_EQ(reader.requiredDouble("ratio"), 2.0);
    EXPECT_FALSE(reader.requiredBool("flag"));

    EXPECT_EQ(reader.optionalInt("id"), 7);
    EXPECT_EQ(reader.optionalInt("missing"), std::nullopt);
    // A member holding null reads as absent, just like a missing one.
    EXPECT_EQ(reader.optionalString("nothing"), std::nullopt);
    EXPECT_EQ(reader.optionalObject("nothing"), nullptr);
    EXPECT_NE(reader.optionalObject("unknown"), nullptr);
    EXPECT_TRUE(reader.has("flag"));
    // has() is false for a null member, not only for a missing one.
    EXPECT_FALSE(reader.has("nothing"));
    EXPECT_FALSE(reader.has("missing"));

    const struct {
        const char *why;
        std::function<void()> read;
    } failures[] = {
        {"required missing", [&] { (void)reader.requiredInt("missing"); }},
        {"required null", [&] { (void)reader.requiredString("nothing"); }},
        {"required of the wrong kind", [&] { (void)reader.requiredInt("name"); }},
        {"a boolean is not a number", [&] { (void)reader.requiredDouble("flag"); }},
        {"optional of the wrong kind", [&] { (void)reader.optionalString("id"); }},
        {"optional object of the wrong kind", [&] { (void)reader.optionalArray("unknown"); }},
        {"required array that is an object", [&] { (void)reader.requiredArray("unknown"); }},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.why);
        EXPECT_THROW(f.read(), JsonError);
    }
}

TEST(StrictJson, ErrorsNameTheMemberPath)
{
    const Json body = value(R"({"skills": [{"skill_id": 1}, {"skill_id": 2}, {"skill_id": 12.5}]})");
    const ObjectReader reader(body, "queue");
    try {
        (void)common::json::decodeArray<qint64>(
            reader.requiredArray("skills"),
            [](const Json &element, const std::string &path) { return ObjectReader(element, path).requiredInt("skill_id"); },
            reader.pathOf("skills"));
        FAIL() << "one bad element must fail the whole array";
    } catch (const JsonError &e) {
        // The path joins the reader's name, the member, the array index and the element's member:
        // queue, skills, [2], skill_id.
        EXPECT_EQ(std::string(e.what()), "queue.skills[2].skill_id: expected an integer, found a floating-point number");
    }

    try {
        (void)reader.requiredString("name");
        FAIL();
    } catch (const JsonError &e) {
        EXPECT_EQ(std::string(e.what()), "queue.name: required member is missing");
    }

    // The constructor itself rejects a value that is not an object.
    EXPECT_THROW(ObjectReader(value("[1]")), JsonError);
}

TEST(StrictJson, ParseRejectsInvalidTextAsJsonError)
{
    for (const char *text : {"", "{", "[1,]", "{\"a\":1} x", "tru", "NaN", "\"\xff\"", "// c\n1"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)common::json::parse(std::string(text)), JsonError);
    }
    // The QByteArray overload must give the same Json as the library's own parse.
    EXPECT_EQ(common::json::parse(QByteArray(R"({"a":[1,2]})")), Json::parse(R"({"a":[1,2]})"));
}

TEST(StrictJson, ParseLimitsNestingDepth)
{
    // With the default limit, depth 64 parses and 65 is refused.
    EXPECT_NO_THROW((void)common::json::parse(nested(64)));
    EXPECT_THROW((void)common::json::parse(nested(65)), JsonError);
    // The second argument sets the limit: depth 3 is over a limit of 2.
    EXPECT_THROW((void)common::json::parse(nested(3), 2), JsonError);
    EXPECT_THROW((void)common::json::parse(nested(100000)), JsonError);

    // Objects count as levels like arrays do.
    EXPECT_THROW((void)common::json::parse(R"({"a":{"b":[1]}})", 2), JsonError);
    EXPECT_NO_THROW((void)common::json::parse(R"({"a":{"b":[1]}})", 3));

    // Brackets inside strings, also after an escaped quote, are no nesting.
    const std::string brackets = "[\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"]";
    EXPECT_NO_THROW((void)common::json::parse(brackets, 1));
    // An escaped backslash does not escape the quote after it: the string ends there.
    EXPECT_THROW((void)common::json::parse(R"(["\\",[[1]]])", 2), JsonError);
}

TEST(StrictJson, EncodeIsCompactAndRoundTrips)
{
    const Json record = {{"id", 90000001}, {"name", "Zoë"}, {"balance", -12.25}, {"tags", {1, 2}}, {"big", std::numeric_limits<qint64>::max()}};
    const std::string text = common::json::encode(record);
    // Compact output: no spaces anywhere.
    EXPECT_EQ(text.find(' '), std::string::npos);
    // Round-trips exactly, including the largest qint64.
    EXPECT_EQ(common::json::parse(text), record);
    EXPECT_EQ(common::json::encodeBytes(record), QByteArray::fromStdString(text));
    // A null member is written, not dropped.
    EXPECT_EQ(common::json::encode(Json{{"gone", nullptr}}), R"({"gone":null})");
}

TEST(StrictJson, EncodeRefusesNonFiniteNumbersAnywhere)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (const double d : bad) {
        SCOPED_TRACE(d);
        EXPECT_THROW((void)common::json::encode(Json(d)), JsonError);
        // A non-finite number nested inside objects and arrays must be found too.
        EXPECT_THROW((void)common::json::encode(Json{{"a", {{"b", Json::array({1, d})}}}}), JsonError);
        EXPECT_THROW((void)common::json::encodeBytes(Json::array({Json::object(), d})), JsonError);
    }
    EXPECT_THROW((void)common::json::encode(Json("\xff")), JsonError);
}
