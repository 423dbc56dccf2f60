/*
 * Tests the token record's JSON form. encodeToken returns an optional text and decodeToken an
 * optional token, so a round trip must give back an equal token. Expiry must be stored as seconds
 * counted from the start of 2001. A record that lacks a member, or holds one of the wrong JSON
 * type, must decode to nothing. decodeTokenResponse reads the server's token reply; it returns a
 * plain value and throws common::json::JsonError on a bad body.
 */
#include "esi/EVEToken.h"

#include <gtest/gtest.h>

#include "common/StrictJson.h"

namespace {

// Every field holds a non-default value, so the round trip notices any member the encoder drops.
// The expiry has a millisecond part, 567, and it comes back because the stored seconds are
// fractional.
esi::EVEToken sampleToken()
{
    esi::EVEToken token;
    token.characterID = 2112625428;
    token.characterName = QStringLiteral("Aura Vexley");
    token.accessToken = QStringLiteral("header.payload.signature");
    token.refreshToken = QStringLiteral("r+/=efresh");
    token.expiresAt = QDateTime::fromMSecsSinceEpoch(1765541234567, Qt::UTC);
    token.scopes = {QStringLiteral("publicData"), QStringLiteral("esi-skills.read_skills.v1")};
    return token;
}

} // namespace

TEST(TokenRecord, JsonRoundTripKeepsEveryField)
{
    auto token = sampleToken();
    const auto json = esi::encodeToken(token);
    ASSERT_TRUE(json);
    EXPECT_EQ(esi::decodeToken(*json), token);

    // Empty texts and an empty scope list could be taken for absent members by a required-member
    // check; the second round trip shows they decode back as empty.
    token.refreshToken.clear();
    token.scopes.clear();
    EXPECT_EQ(esi::decodeToken(*esi::encodeToken(token)), token) << "empty refresh token and scopes are valid";
}

TEST(TokenRecord, ExpiryIsStoredAsSecondsSince2001)
{
    auto token = sampleToken();
    // One minute and 30.5 seconds after the 2001 reference, so the stored number must read 60 + 30
    // + 0.5 = 90.5.
    token.expiresAt = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 30, 500), Qt::UTC);
    const auto object = nlohmann::json::parse(esi::encodeToken(token)->toStdString());
    EXPECT_DOUBLE_EQ(object.at("expiresAt").get<double>(), 90.5);

    // A record written elsewhere with whole seconds as an integer reads the same.
    const QByteArray stored = R"({"characterID":7,"characterName":"A","accessToken":"x","refreshToken":"",)"
                              R"("expiresAt":787000000,"scopes":[]})";
    const auto read = esi::decodeToken(stored);
    ASSERT_TRUE(read);
    // The integer 787000000 also counts from 2001; adding 978307200 expresses the same instant in
    // Unix seconds for the comparison.
    EXPECT_EQ(read->expiresAt, QDateTime::fromSecsSinceEpoch(978307200 + 787000000, Qt::UTC));
}

TEST(TokenRecord, RejectsRecordsOfTheWrongShape)
{
    const auto good = nlohmann::json::parse(esi::encodeToken(sampleToken())->toStdString());
    const struct {
        const char *why;
        const char *key;
        nlohmann::json value; // null removes the key
    } cases[] = {
        {"scopes are required", "scopes", nullptr},
        {"the refresh token is required, even if empty", "refreshToken", nullptr},
        {"an ISO 8601 date is not the stored form", "expiresAt", "2025-12-12T10:00:00Z"},
        {"the character ID is an integer", "characterID", 12.5},
        {"the character ID is not text", "characterID", "12"},
        {"scopes are texts", "scopes", nlohmann::json::array({1})},
        {"a boolean is not a date", "expiresAt", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case edits its own copy of the good record, so one change never carries into the
        // next case.
        auto changed = good;
        if (c.value.is_null())
            changed.erase(c.key);
        else
            changed[c.key] = c.value;
        EXPECT_FALSE(esi::decodeToken(QByteArray::fromStdString(changed.dump())));
    }
    // Text that is not JSON, and JSON whose top level is an array instead of an object, both
    // decode to nothing instead of throwing.
    EXPECT_FALSE(esi::decodeToken("not json"));
    EXPECT_FALSE(esi::decodeToken("[]"));
}

TEST(TokenRecord, TokenResponseOptionalAndRequiredMembers)
{
    const auto minimal = esi::decodeTokenResponse(R"({"access_token":"a","expires_in":1199,"token_type":"Bearer"})");
    EXPECT_EQ(minimal.access_token, QStringLiteral("a"));
    EXPECT_EQ(minimal.expires_in, 1199);
    EXPECT_FALSE(minimal.refresh_token);
    EXPECT_FALSE(minimal.scope);

    const auto full = esi::decodeTokenResponse(
        R"({"access_token":"a","expires_in":5,"token_type":"Bearer","refresh_token":"r","scope":"x y","extra":1})");
    EXPECT_EQ(full.refresh_token, QStringLiteral("r"));
    EXPECT_EQ(full.scope, QStringLiteral("x y"));

    // A body that lacks token_type, lacks access_token, gives expires_in as a string, or is not
    // JSON at all must throw.
    for (const char *body : {R"({"access_token":"a","expires_in":1199})", R"({"expires_in":1,"token_type":"B"})",
                             R"({"access_token":"a","expires_in":"1199","token_type":"B"})", "<html>"}) {
        SCOPED_TRACE(body);
        EXPECT_THROW((void)esi::decodeTokenResponse(body), common::json::JsonError);
    }
}
