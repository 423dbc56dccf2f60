/*
 * Drives the SSO service against a fake login server. Before each test, the fixture points the
 * login-host setting and the client-ID setting at that server, and a manual clock fixes "now" so
 * expiry times compare exactly. A callback stands in for the browser: it inspects the authorize
 * URL and feeds the redirect back, while a scripted route plays the token endpoint. The tests
 * cover the code exchange with PKCE verification, reading a saved token back through a
 * keychain-backed store, one shared renewal for concurrent callers, separate renewals for
 * different refresh tokens, and refusals surfacing as SSOError.
 */
#include "esi/EVESSOService.h"

#include <QCryptographicHash>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "esi/ESIServiceTestSupport.h"
#include "esi/SSOError.h"
#include "esi/TokenStore.h"
#include "platform/BrowserSignIn.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/MemoryKeychain.h"
#include "platform/Settings.h"
#include "support/FakeSSO.h"
#include "support/FakeServer.h"

using testsupport::FakeResponse;
using testsupport::RecordedRequest;

namespace {

// Token requests are form-encoded, so the recorded body parses as a query string of its items.
QUrlQuery formOf(const RecordedRequest &request)
{
    return QUrlQuery(QString::fromUtf8(request.body));
}

// The login host of the fake services, with a registered client.
class SSOServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before any service exists, so the EVESSOService built later in each test finds
        // the fake server's address and this client ID.
        platform::Settings settings;
        settings.setValue(platform::hostSettingKey(platform::Host::Login), server.baseUrl().toString());
        settings.setValue(QStringLiteral("ssoClientID"), ClientID);
    }

    // The access token is a fake JWT carrying the character id, name and the single scope
    // publicData; expires_in of 1199 is what the tests compare against clock.now().addSecs(1199).
    QByteArray tokenReply(qint64 id, const QString &name, const QString &refresh) const
    {
        const QString access = fake::makeCharacterAccessToken(id, name, {QStringLiteral("publicData")});
        return QStringLiteral(R"({"access_token":"%1","expires_in":1199,"token_type":"Bearer","refresh_token":"%2"})")
            .arg(access, refresh)
            .toUtf8();
    }

    const QString ClientID = QStringLiteral("0123456789abcdef0123456789abcdef");
    testsupport::FakeServer server;
    // A manual clock does not advance by itself, so now() stays the same through a test and expiry
    // comparisons are exact.
    platform::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC)};
};


TEST_F(SSOServiceTest, SignsInThroughTheBrowserWithAVerifiedCodeChallengeAndKeepsTheToken)
{
    QString challenge;
    QString sentState;
    platform::BrowserSignIn *browser = nullptr;
    // Stands in for launching the browser: it checks the authorize URL's path and items, remembers
    // the challenge and state, and returns true as a successful launch.
    platform::BrowserSignIn signIn([&](const QUrl &authorize) {
        const QUrlQuery query(authorize);
        EXPECT_EQ(authorize.path(), QStringLiteral("/v2/oauth/authorize"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("client_id")), ClientID);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        challenge = query.queryItemValue(QStringLiteral("code_challenge"));
        sentState = query.queryItemValue(QStringLiteral("state"));
        // The redirect is delivered on a later event loop turn, after this launch call has
        // returned; browser is a pointer set just below because the lambda cannot name signIn
        // while signIn is being constructed.
        QTimer::singleShot(0, [&] { browser->deliver(QUrl(esi::EVESSOService::RedirectURI + QStringLiteral("?code=c0de&state=") + sentState)); });
        return true;
    });
    browser = &signIn;
    // The token endpoint checks the verifier against the challenge, as the real one does.
    server.route("POST", QStringLiteral("/v2/oauth/token"), [&](const RecordedRequest &request) {
        const QUrlQuery form = formOf(request);
        const QByteArray verifier = form.queryItemValue(QStringLiteral("code_verifier")).toLatin1();
        // S256 check: the unpadded base64url SHA-256 of the verifier must equal the challenge sent
        // in the authorize URL; a mismatch, another grant type or another code yields
        // invalid_grant.
        const QByteArray expected = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (form.queryItemValue(QStringLiteral("grant_type")) != QStringLiteral("authorization_code")
            || form.queryItemValue(QStringLiteral("code")) != QStringLiteral("c0de") || expected != challenge.toLatin1())
            return FakeResponse::error(400, R"({"error":"invalid_grant"})");
        return FakeResponse::json(tokenReply(77, QStringLiteral("New Pilot"), QStringLiteral("r1")));
    });

    esi::EVESSOService sso(signIn, clock);
    // run drives the returned task to completion, giving its value or throwing its error, as the
    // catch blocks below rely on.
    const esi::EVEToken token = esitest::run(sso.authenticate(false));
    EXPECT_EQ(token.characterID, 77);
    EXPECT_EQ(token.characterName, QStringLiteral("New Pilot"));
    EXPECT_EQ(token.refreshToken, QStringLiteral("r1"));
    // Expiry comes from the injected clock: now plus the reply's 1199 seconds.
    EXPECT_EQ(token.expiresAt, clock.now().addSecs(1199));
    EXPECT_EQ(token.scopes, QStringList{QStringLiteral("publicData")});

    platform::MemoryKeychain keychain;
    esi::TokenStore store(keychain, QStringLiteral("test.sso"));
    store.save(token);
    // A second store over the same keychain and name shows the saved token can be read back by a
    // fresh instance.
    esi::TokenStore reopened(keychain, QStringLiteral("test.sso"));
    const auto loaded = reopened.load(77);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->accessToken, token.accessToken);
    EXPECT_EQ(loaded->refreshToken, QStringLiteral("r1"));
}

TEST_F(SSOServiceTest, AnExpiringTokenIsRefreshedOnceForConcurrentCallers)
{
    // The hold keeps the token endpoint's answer back until release, so both callers below ask
    // while the renewal is still pending.
    const testsupport::AnswerHold renewal;
    server.post(QStringLiteral("/v2/oauth/token"),
                FakeResponse::json(tokenReply(5, QStringLiteral("Pilot"), QStringLiteral("rotated"))).heldBy(renewal));
    platform::BrowserSignIn signIn([](const QUrl &) { return false; });
    esi::EVESSOService sso(signIn, clock);

    // Expiring in 300 seconds counts as fresh: validToken hands it back untouched and the server
    // sees no request.
    esi::EVEToken fresh{5, QStringLiteral("Pilot"), QStringLiteral("a"), QStringLiteral("old"), clock.now().addSecs(300), {}};
    EXPECT_EQ(esitest::run(sso.validToken(fresh)).accessToken, QStringLiteral("a"));
    EXPECT_EQ(server.requestCount(), 0);

    esi::EVEToken expiring = fresh;
    // Thirty seconds from now falls within the renewal window, so both calls must renew; the
    // second joins the first's pending request, which the single recorded request and equal access
    // tokens confirm.
    expiring.expiresAt = clock.now().addSecs(30);
    auto first = sso.validToken(expiring);
    auto second = sso.validToken(expiring);
    renewal.release();
    const esi::EVEToken one = esitest::run(std::move(first));
    const esi::EVEToken two = esitest::run(std::move(second));
    EXPECT_EQ(server.requestCount(), 1);
    const QUrlQuery form = formOf(server.requests().front());
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("refresh_token")), QStringLiteral("old"));
    EXPECT_EQ(one.refreshToken, QStringLiteral("rotated"));
    EXPECT_EQ(two.accessToken, one.accessToken);
    EXPECT_EQ(one.expiresAt, clock.now().addSecs(1199));
}

// A character signed in again while the renewal of its old sign-in is under way: the
// new sign-in's renewal is its own, not the old one's answer.
TEST_F(SSOServiceTest, RenewalsOfTwoSignInsOfOneCharacterAreAskedApart)
{
    // A renewal with the old refresh token is held and then refused; any other refresh token gets
    // an immediate reply.
    const testsupport::AnswerHold oldAnswer;
    const QByteArray renewed = tokenReply(5, QStringLiteral("Pilot"), QStringLiteral("rotated"));
    server.route("POST", QStringLiteral("/v2/oauth/token"), [oldAnswer, renewed](const RecordedRequest &request) {
        if (formOf(request).queryItemValue(QStringLiteral("refresh_token")) == QStringLiteral("old"))
            return FakeResponse::error(400, R"({"error":"invalid_grant"})").heldBy(oldAnswer);
        return FakeResponse::json(renewed);
    });
    platform::BrowserSignIn signIn([](const QUrl &) { return false; });
    esi::EVESSOService sso(signIn, clock);

    // expiresAt equal to now makes both tokens due for renewal.
    const esi::EVEToken old{5, QStringLiteral("Pilot"), QStringLiteral("a"), QStringLiteral("old"), clock.now(), {}};
    esi::EVEToken signedInAgain = old;
    signedInAgain.refreshToken = QStringLiteral("new");
    auto oldRenewal = sso.validToken(old);
    // Same character id but another refresh token: this renewal is sent on its own instead of
    // waiting on the old, still-held one.
    auto newRenewal = sso.validToken(signedInAgain);
    oldAnswer.release();
    EXPECT_EQ(esitest::run(std::move(newRenewal)).refreshToken, QStringLiteral("rotated"));
    try {
        esitest::run(std::move(oldRenewal));
        ADD_FAILURE() << "the old sign-in's renewal was refused";
    } catch (const esi::SSOError &error) {
        EXPECT_EQ(error.kind(), esi::SSOError::Kind::TokenExchangeFailed);
    }
    // Two requests confirm the two renewals were not merged.
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(SSOServiceTest, ARefusedRefreshCarriesTheServersAnswer)
{
    // Every token request is refused with invalid_grant.
    server.post(QStringLiteral("/v2/oauth/token"), FakeResponse::error(400, R"({"error":"invalid_grant"})"));
    platform::BrowserSignIn signIn([](const QUrl &) { return false; });
    esi::EVESSOService sso(signIn, clock);
    esi::EVEToken expiring{5, QStringLiteral("Pilot"), QStringLiteral("a"), QStringLiteral("old"), clock.now(), {}};
    try {
        esitest::run(sso.validToken(expiring));
        FAIL() << "the refresh was refused";
    } catch (const esi::SSOError &error) {
        EXPECT_EQ(error.kind(), esi::SSOError::Kind::TokenExchangeFailed);
        // The server's error body is carried into the text shown to the user.
        EXPECT_TRUE(error.errorDescription().contains(QStringLiteral("invalid_grant")));
    }
}

} // namespace
