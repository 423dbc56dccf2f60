/*
 * Tests decoding of JWT claims and how makeToken builds an EVEToken from a token reply.
 * decodeJWTClaims reads the middle base64url part; the table shows which payloads give a character
 * id, name and scopes and which are refused outright. makeToken prefers the access token's claims,
 * then the reply's own fields, then a previous token, and last defaults, with expiry taken from
 * the given time plus expires_in.
 */
#include "esi/EVESSOService.h"
#include "esi/JwtClaims.h"

#include <gtest/gtest.h>

#include "support/FakeSSO.h"

namespace {

// Puts a raw payload between a fixed first part and a fixed signature part, so only the payload
// varies between cases.
QString tokenWithPayload(const QByteArray &payload)
{
    return QStringLiteral("e30.") + QString::fromLatin1(payload) + QStringLiteral(".sig");
}

// Unpadded base64url of the given JSON, the form token payloads take.
QString base64UrlJson(const char *json)
{
    return QString::fromLatin1(
        QByteArray(json).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

TEST(TokenClaims, DecodesCharacterNameAndScopes)
{
    // Rows with nullopt are refused as a whole; otherwise an unusable name or scope list just
    // becomes empty while the id still decodes. The sub must be CHARACTER:EVE: followed by a
    // positive decimal id fitting in qint64, with no sign, blank, extra field or other prefix;
    // 9223372036854775808 is one past the largest qint64. scp may be a list of texts or one text
    // split on runs of blanks.
    const struct {
        const char *why;
        QString token;
        std::optional<esi::JwtClaims> claims;
    } cases[] = {
        {"scp as a list", fake::makeCharacterAccessToken(123, QStringLiteral("Aura"), {"a", "b"}),
         esi::JwtClaims{123, QStringLiteral("Aura"), {"a", "b"}}},
        {"scp as one text with doubled blanks",
         fake::makeAccessToken({{"sub", "CHARACTER:EVE:9"}, {"name", "N"}, {"scp", "a  b"}}),
         esi::JwtClaims{9, QStringLiteral("N"), {"a", "b"}}},
        {"no scp and a name that is no text", fake::makeAccessToken({{"sub", "CHARACTER:EVE:4"}, {"name", 5}}),
         esi::JwtClaims{4, QString(), {}}},
        {"a list holding a number is no scope list",
         fake::makeAccessToken({{"sub", "CHARACTER:EVE:8"}, {"scp", {"a", 1}}}), esi::JwtClaims{8, QString(), {}}},
        {"one '=' of padding", tokenWithPayload(base64UrlJson(R"({"sub":"CHARACTER:EVE:12"})").toLatin1()),
         esi::JwtClaims{12, QString(), {}}},
        {"two '=' of padding", tokenWithPayload(base64UrlJson(R"({"sub":"CHARACTER:EVE:1"})").toLatin1()),
         esi::JwtClaims{1, QString(), {}}},
        {"two parts", QStringLiteral("a.b"), std::nullopt},
        {"four parts", fake::makeCharacterAccessToken(1, "x", {}) + QStringLiteral(".x"), std::nullopt},
        {"payload not base64", tokenWithPayload("!!!"), std::nullopt},
        {"payload not an object", tokenWithPayload(base64UrlJson("[1]").toLatin1()), std::nullopt},
        {"sub of another kind", fake::makeAccessToken({{"sub", "CORPORATION:EVE:5"}}), std::nullopt},
        {"sub id not decimal", fake::makeAccessToken({{"sub", "CHARACTER:EVE:12a"}}), std::nullopt},
        {"sub with more fields", fake::makeAccessToken({{"sub", "CHARACTER:EVE:junk:5"}}), std::nullopt},
        {"sub id negative", fake::makeAccessToken({{"sub", "CHARACTER:EVE:-4"}}), std::nullopt},
        {"sub id with a plus", fake::makeAccessToken({{"sub", "CHARACTER:EVE:+8"}}), std::nullopt},
        {"sub id zero", fake::makeAccessToken({{"sub", "CHARACTER:EVE:0"}}), std::nullopt},
        {"sub id missing", fake::makeAccessToken({{"sub", "CHARACTER:EVE:"}}), std::nullopt},
        {"sub id with a blank", fake::makeAccessToken({{"sub", "CHARACTER:EVE: 5"}}), std::nullopt},
        {"sub id out of range", fake::makeAccessToken({{"sub", "CHARACTER:EVE:9223372036854775808"}}), std::nullopt},
        {"sub no text", fake::makeAccessToken({{"sub", 5}}), std::nullopt},
    };
    // The padding cases only test something if their payloads really lack padding.
    ASSERT_EQ(base64UrlJson(R"({"sub":"CHARACTER:EVE:12"})").size() % 4, 3);
    // A length of 3 mod 4 means one '=' was dropped, and 2 mod 4 means two.
    ASSERT_EQ(base64UrlJson(R"({"sub":"CHARACTER:EVE:1"})").size() % 4, 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(esi::decodeJWTClaims(c.token), c.claims);
    }
}

TEST(TokenClaims, MakeTokenFallsBackOnReplyThenPreviousToken)
{
    // A fixed instant, so the expected expiry is exact.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1765500000, Qt::UTC);
    esi::EVEToken previous;
    previous.characterID = 77;
    previous.characterName = QStringLiteral("Old Name");
    previous.refreshToken = QStringLiteral("old-refresh");
    previous.scopes = {QStringLiteral("old-scope")};

    const QString withClaims = fake::makeCharacterAccessToken(123, QStringLiteral("Aura"), {"a", "b"});
    const QString claimsNoScopes = fake::makeAccessToken({{"sub", "CHARACTER:EVE:123"}, {"name", "Aura"}});
    const QString noClaims = QStringLiteral("opaque");
    // The default for a sign-in with no scope information anywhere is the 19 character scopes.
    const QStringList characterScopes = esi::EVESSOService::characterScopes().split(u' ');
    ASSERT_EQ(characterScopes.size(), 19);

    // Expected results follow the fallback order: claims give id, name and scopes first; the
    // reply's refresh token and scope text come next; a previous token fills whatever is still
    // missing; a new sign-in with nothing falls back to id 0, empty name and refresh token, and
    // the character scopes. A scope text of only blanks counts as none.
    const struct {
        const char *why;
        QString access;
        std::optional<QString> refresh;
        std::optional<QString> scope;
        bool hasPrevious;
        qint64 id;
        QString name;
        QString refreshToken;
        QStringList scopes;
    } cases[] = {
        {"claims win", withClaims, QStringLiteral("r2"), QStringLiteral("x"), true, 123, "Aura", "r2", {"a", "b"}},
        {"reply scope when claims have none", claimsNoScopes, std::nullopt, QStringLiteral(" x  y "), true, 123,
         "Aura", "old-refresh", {"x", "y"}},
        {"refresh keeps old identity, token and scopes", noClaims, std::nullopt, std::nullopt, true, 77, "Old Name",
         "old-refresh", {"old-scope"}},
        {"a blank scope text is no scope", noClaims, std::nullopt, QStringLiteral("  "), true, 77, "Old Name",
         "old-refresh", {"old-scope"}},
        {"sign-in without refresh token or scopes", claimsNoScopes, std::nullopt, std::nullopt, false, 123, "Aura", "",
         characterScopes},
        {"sign-in without claims", noClaims, std::nullopt, std::nullopt, false, 0, "", "", characterScopes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // expires_in is 1199 in every row, so expiry is always now plus 1199 seconds.
        esi::TokenResponse reply{c.access, c.refresh, 1199, c.scope, QStringLiteral("Bearer")};
        const auto token =
            esi::EVESSOService::makeToken(reply, c.hasPrevious ? std::optional(previous) : std::nullopt, now);
        EXPECT_EQ(token.characterID, c.id);
        EXPECT_EQ(token.characterName, c.name);
        EXPECT_EQ(token.accessToken, c.access);
        EXPECT_EQ(token.refreshToken, c.refreshToken);
        EXPECT_EQ(token.scopes, c.scopes);
        EXPECT_EQ(token.expiresAt, now.addSecs(1199));
    }

    previous.scopes.clear();
    // expires_in of 1 and no refresh token or scope text; only the resulting scopes are checked.
    const auto keepsEmpty = esi::EVESSOService::makeToken({noClaims, {}, 1, {}, "Bearer"}, previous, now);
    EXPECT_TRUE(keepsEmpty.scopes.isEmpty()) << "a previous token's empty scope list still wins over the default";
}
