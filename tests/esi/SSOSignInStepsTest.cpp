/*
 * Checks the server-free steps of signing in: user-facing error texts and their diagnostics, the
 * one-line excerpt of a response body, PKCE verifier, challenge and state generation, the
 * authorize URL and its scope lists, validation of the login-host setting, reading the redirect
 * callback, and the form bodies sent to the token endpoint. Most tests are tables of cases run
 * under SCOPED_TRACE, so a failing row names itself.
 */
#include "esi/EVESSOService.h"
#include "esi/Pkce.h"
#include "esi/ESIError.h"
#include "esi/SSOError.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Runs only the callback check and reports which SSOError kind it threw, or nullopt when a code
// was accepted; any other exception escapes and fails the test.
std::optional<esi::SSOError::Kind> failureOf(const QUrl &callback, const QString &state)
{
    try {
        (void)esi::EVESSOService::authorizationCode(callback, state);
        return std::nullopt;
    } catch (const esi::SSOError &error) {
        return error.kind();
    }
}

} // namespace

TEST(SSOSignInSteps, ErrorTextsAreTheOnesUsersSee)
{
    using E = esi::SSOError;
    EXPECT_EQ(E::tokenExchangeFailed(QStringLiteral("invalid_grant")).errorDescription(),
              QStringLiteral("Token exchange failed: invalid_grant"));
    EXPECT_EQ(E::invalidURL().errorDescription(), QStringLiteral("Could not build the EVE SSO authorization URL."));
    EXPECT_EQ(E::noAuthorizationCode().errorDescription(),
              QStringLiteral("No authorization code received from EVE SSO."));
    EXPECT_EQ(E::stateMismatch().errorDescription(), QStringLiteral("OAuth state mismatch:  possible CSRF attempt."));
    EXPECT_EQ(E::userCancelled().errorDescription(), QStringLiteral("Login was cancelled."));
    // The diagnostic keeps the server's reason too.
    EXPECT_TRUE(E::tokenExchangeFailed(QStringLiteral("invalid_grant")).diagnostic().contains(u"invalid_grant"));

    // A missing client ID keeps its kind and says in plain words what to set where.
    const E missing = E::missingClientID(QStringLiteral("/home/p/.config/Quillmere/Quillmere.conf"));
    // A missing client ID reuses the InvalidURL kind and its diagnostic, so code that switches on
    // the kind treats it like an unbuildable URL; what differs is the remedy, which names the
    // setting and the file path it was given and doubles as the description.
    EXPECT_EQ(missing.kind(), E::Kind::InvalidURL);
    EXPECT_EQ(missing.diagnostic(), QStringLiteral("SSOError.invalidURL"));
    EXPECT_TRUE(missing.remedy().contains(u"ssoClientID"));
    EXPECT_TRUE(missing.remedy().contains(u"/home/p/.config/Quillmere/Quillmere.conf"));
    EXPECT_EQ(missing.errorDescription(), missing.remedy());
    // The plain invalidURL error carries no remedy.
    EXPECT_TRUE(E::invalidURL().remedy().isEmpty());

    // A server's page is cut for people and kept whole for diagnostics.
    const QString page = QStringLiteral("<html>\n") + QString(2000, u'x');
    const E refused = E::tokenExchangeFailed(page);
    EXPECT_EQ(refused.diagnostic(), QStringLiteral("SSOError.tokenExchangeFailed(\"%1\")").arg(page));
    // Worked count: "<html>" and the newline folded into one blank make 7 characters, leaving 293
    // x's to reach the 300 limit, followed by an ellipsis.
    EXPECT_EQ(refused.shownDiagnostic(),
              QStringLiteral("SSOError.tokenExchangeFailed(\"<html> %1\u2026\")").arg(QString(293, u'x')));
    EXPECT_EQ(refused.errorDescription(), QStringLiteral("Token exchange failed: <html> %1\u2026").arg(QString(293, u'x')));
}

TEST(SSOSignInSteps, BodyExcerptsAreOneLineOfAtMostThreeHundredCharacters)
{
    // One character outside the BMP, two UTF-16 units: 299 y's plus it is 301 units, and cutting
    // at 300 would split the pair, so the excerpt drops it whole and adds the ellipsis.
    const QString emoji = QStringLiteral("\U0001F680");
    const struct {
        const char *why;
        QString body;
        QString excerpt;
    } cases[] = {
        {"short text stays", QStringLiteral("Not found"), QStringLiteral("Not found")},
        {"line breaks and runs of blanks become one blank", QStringLiteral(" a\r\n\tb  c \n"), QStringLiteral("a b c")},
        {"exactly the limit stays", QString(300, u'y'), QString(300, u'y')},
        {"longer is cut with an ellipsis", QString(301, u'y'), QString(300, u'y') + QChar(0x2026)},
        {"no half of a surrogate pair", QString(299, u'y') + emoji, QString(299, u'y') + QChar(0x2026)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(esi::bodyExcerpt(c.body), c.excerpt);
    }
}

TEST(SSOSignInSteps, VerifierChallengeAndStateAreBase64UrlOfTheRightLength)
{
    // The base64url alphabet, with no padding character allowed.
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // Twenty rounds catch lengths or characters that show up only for some generated values.
    for (int i = 0; i < 20; ++i) {
        const auto pkce = esi::makePKCE();
        // 43 characters is what unpadded base64url gives for 32 bytes; the challenge has the same
        // length because SHA-256 also yields 32 bytes.
        EXPECT_EQ(pkce.verifier.size(), 43);
        EXPECT_EQ(pkce.challenge.size(), 43);
        EXPECT_TRUE(alphabet.match(pkce.verifier).hasMatch()) << pkce.verifier.toStdString();
        EXPECT_TRUE(alphabet.match(pkce.challenge).hasMatch());
        EXPECT_EQ(pkce.challenge, esi::pkceChallenge(pkce.verifier));
        const QString state = esi::makeState();
        // 22 characters is unpadded base64url of 16 bytes.
        EXPECT_EQ(state.size(), 22);
        EXPECT_TRUE(alphabet.match(state).hasMatch());
    }
    // Two verifiers made one after the other differ, so they are not fixed.
    EXPECT_NE(esi::makePKCE().verifier, esi::makePKCE().verifier);
    // The example pair of RFC 7636, appendix B.
    EXPECT_EQ(esi::pkceChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(SSOSignInSteps, AuthorizationUrlCarriesItsItemsInOrder)
{
    // ssoEndpoints gives an empty optional for an unusable host or client ID, hence the assert
    // before dereferencing.
    const auto endpoints = esi::ssoEndpoints(QStringLiteral("login.eveonline.com"), QStringLiteral("0123abcd"));
    ASSERT_TRUE(endpoints);
    const QUrl url = esi::EVESSOService::authorizationUrl(*endpoints, esi::EVESSOService::scopeText(false),
                                                          QStringLiteral("CHAL"), QStringLiteral("STATE"));
    // FullyEncoded shows the wire form, with blanks between scopes as %20, while the redirect URI
    // stays unescaped inside the query.
    const QString text = url.toString(QUrl::FullyEncoded);
    // Only the start and the end are pinned, so the middle scopes can change without breaking this
    // check while the order of the items stays fixed.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "https://login.eveonline.com/v2/oauth/authorize?response_type=code&client_id=0123abcd"
        "&redirect_uri=eveauth-quillmere://quillmere&scope=publicData%20esi-skills.read_skills.v1%20")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(
        "%20esi-planets.manage_planets.v1&code_challenge=CHAL&code_challenge_method=S256&state=STATE")))
        << text.toStdString();

    const QStringList scopes = esi::EVESSOService::scopeText(false).split(u' ');
    const QStringList withCorp = esi::EVESSOService::scopeText(true).split(u' ');
    // 19 character scopes; asking for corporation access appends the corporation scopes after them
    // unchanged, 8 more for 27 in all.
    EXPECT_EQ(scopes.size(), 19);
    ASSERT_EQ(withCorp.size(), 27);
    EXPECT_EQ(withCorp.mid(0, 19), scopes);
    EXPECT_EQ(withCorp.mid(19), esi::EVESSOService::corporationScopes());
}

TEST(SSOSignInSteps, LoginHostAndClientIdentifierSettings)
{
    const QString id = QStringLiteral("5e1f0b9a7c3d2e8f4a6b0c9d1e7f3a2b");
    const struct {
        const char *why;
        QString host;
        QString clientID;
        QString tokenUrl; // empty: unusable
    } cases[] = {
        {"a bare host means https", "login.eveonline.com", id, "https://login.eveonline.com/v2/oauth/token"},
        {"plain http to a loopback address", "http://127.0.0.1:4321", id, "http://127.0.0.1:4321/v2/oauth/token"},
        {"https with a port", "https://sso.example:8443/", id, "https://sso.example:8443/v2/oauth/token"},
        {"no client identifier", "login.eveonline.com", "", ""},
        {"plain http elsewhere", "http://login.eveonline.com", id, ""},
        {"another scheme", "ftp://127.0.0.1", id, ""},
        {"a path", "https://sso.example/evil", id, ""},
        {"credentials", "https://user:pw@sso.example", id, ""},
        {"no host", "", id, ""},
    };
    // An empty expected token URL means ssoEndpoints refused the setting: plain http passes for
    // the loopback address but not for another host, and a path, credentials, another scheme, an
    // empty host or a missing client ID are all refused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto endpoints = esi::ssoEndpoints(c.host, c.clientID);
        EXPECT_EQ(endpoints ? endpoints->token.toString() : QString(), c.tokenUrl);
    }
}

TEST(SSOSignInSteps, CallbackNeedsCodeFirstThenMatchingState)
{
    using K = esi::SSOError::Kind;
    const QString sent = QStringLiteral("s1");
    const struct {
        const char *why;
        const char *callback;
        std::optional<K> failure;
    } cases[] = {
        {"code and state", "eveauth-quillmere://quillmere?code=abc&state=s1", std::nullopt},
        {"first code and first state count", "eveauth-quillmere://quillmere?code=abc&state=s1&state=x&code=", std::nullopt},
        {"no code, even with a wrong state", "eveauth-quillmere://quillmere?state=zzz", K::NoAuthorizationCode},
        {"an empty code", "eveauth-quillmere://quillmere?code=&state=s1", K::NoAuthorizationCode},
        {"an error instead of a code", "eveauth-quillmere://quillmere?error=access_denied&state=s1",
         K::NoAuthorizationCode},
        {"wrong state", "eveauth-quillmere://quillmere?code=abc&state=s2", K::StateMismatch},
        {"no state", "eveauth-quillmere://quillmere?code=abc", K::StateMismatch},
    };
    // The rows show the order of checks: the code is looked at first, so a missing, empty or
    // replaced code reports NoAuthorizationCode even when the state is also wrong, and only with a
    // code present must the state match. With repeated items, the first occurrence of each counts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(failureOf(QUrl(QString::fromLatin1(c.callback)), sent), c.failure);
    }
    // The code comes back percent-decoded: %2B becomes '+'.
    EXPECT_EQ(esi::EVESSOService::authorizationCode(QUrl(QStringLiteral("eveauth-quillmere://quillmere?code=a%2Bb&state=s1")), sent),
              QStringLiteral("a+b"));
}

TEST(SSOSignInSteps, FormBodiesPercentEncodeEveryValue)
{
    // Each value is percent-encoded, including '+', '/', '=', '&' and ':', while the unreserved
    // '-', '_', '.' and '~' pass through; the order of items in each body is fixed, and the code
    // exchange adds the redirect URI itself.
    EXPECT_EQ(esi::EVESSOService::refreshBody(QStringLiteral("ab+c/d=="), QStringLiteral("cid")),
              QByteArray("grant_type=refresh_token&refresh_token=ab%2Bc%2Fd%3D%3D&client_id=cid"));
    EXPECT_EQ(esi::EVESSOService::codeExchangeBody(QStringLiteral("c&d"), QStringLiteral("cid"),
                                                   QStringLiteral("v-_.~")),
              QByteArray("grant_type=authorization_code&code=c%26d&client_id=cid&code_verifier=v-_.~"
                         "&redirect_uri=eveauth-quillmere%3A%2F%2Fquillmere"));
}
