/*
 * Checks a shared cancellation token: copies see one cancellation, and callbacks run once, in a
 * later event-loop turn, unless their context object is gone. Registered network replies are
 * aborted on cancel, or at once if the token is already cancelled. sleepFor ends early by throwing
 * Cancelled. A local server that accepts but never answers keeps requests in flight long enough to
 * be cancelled.
 */
#include "common/CancelToken.h"

#include <chrono>
#include <memory>
#include <string>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopedPointer>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroNetworkReply>

#include <gtest/gtest.h>

#include "support/WaitUntil.h"

using namespace std::chrono_literals;

namespace {


// Accepts connections and never answers, so a request to it stays in flight.
class SilentServer final
{
public:
    // Port 0 lets the system pick a free port; url() reads back the one chosen.
    SilentServer() { m_server.listen(QHostAddress::LocalHost, 0); }
    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/slow").arg(m_server.serverPort())); }
    [[nodiscard]] QTcpServer &server() { return m_server; }

private:
    QTcpServer m_server; // keeps the accepted sockets open as its children
};

QCoro::Task<QNetworkReply::NetworkError> fetch(QNetworkAccessManager &network, QUrl url, common::CancelToken token)
{
    // The reply is freed through deleteLater when the coroutine ends, not deleted on the spot.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(network.get(QNetworkRequest(url)));
    // Registered before the await, so a cancel while the request is in flight aborts the reply and
    // the await resumes with OperationCanceledError.
    token.abortOnCancel(reply.get());
    co_await reply.get();
    co_return reply->error();
}

QCoro::Task<std::string> sleepOutcome(std::chrono::milliseconds duration, common::CancelToken token)
{
    try {
        co_await common::sleepFor(duration, token);
    } catch (const common::Cancelled &) {
        co_return "cancelled";
    }
    co_return "slept";
}

} // namespace

TEST(CancelToken, CopiesShareOneCancellation)
{
    const common::CancelToken token;
    const common::CancelToken copy = token;
    EXPECT_FALSE(copy.isCancelled());
    EXPECT_NO_THROW(copy.throwIfCancelled());

    token.cancel();
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_THROW(copy.throwIfCancelled(), common::Cancelled);
    EXPECT_FALSE(common::CancelToken().isCancelled()) << "a new token starts fresh";
}

TEST(CancelToken, NotifiesOnceAfterCancelReturns)
{
    const common::CancelToken token;
    QObject context;
    int before = 0;
    token.onCancelled(&context, [&before] { ++before; });
    {
        QObject gone;
        token.onCancelled(&gone, [] { ADD_FAILURE() << "a destroyed context is never called"; });
    }

    token.cancel();
    token.cancel();
    EXPECT_EQ(before, 0) << "waiters run in a later turn, not inside cancel()";
    int after = 0;
    token.onCancelled(&context, [&after] { ++after; });

    EXPECT_TRUE(testsupport::waitUntil([&] { return before > 0 && after > 0; }));
    // One more round of events, so that a second call of either callback would show in the counts
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1) << "registering after the fact still notifies";
}

TEST(CancelToken, AbortsRegisteredReplyInFlight)
{
    SilentServer silent;
    QNetworkAccessManager network;
    const common::CancelToken token;
    // Cancel only once the request has reached the server, so the abort hits a live transfer.
    QObject::connect(&silent.server(), &QTcpServer::newConnection, &silent.server(), [token] { token.cancel(); });

    auto request = fetch(network, silent.url(), token);
    ASSERT_TRUE(testsupport::waitUntil([&] { return request.isReady(); }));
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(QCoro::waitFor(request), QNetworkReply::OperationCanceledError);
}

TEST(CancelToken, RegisteredRepliesMayGoAwayOrArriveLate)
{
    SilentServer silent;
    QNetworkAccessManager network;
    const common::CancelToken token;

    // One reply is finished and one deleted before cancel(); cancel() must then leave both alone
    // and abort only live.
    auto *finished = network.get(QNetworkRequest(silent.url()));
    token.abortOnCancel(finished);
    auto *destroyed = network.get(QNetworkRequest(silent.url()));
    token.abortOnCancel(destroyed);
    delete destroyed;
    finished->abort();
    delete finished;

    QScopedPointer<QNetworkReply> live(network.get(QNetworkRequest(silent.url())));
    token.abortOnCancel(live.get());
    token.cancel();
    // Unlike onCancelled callbacks, the abort is expected to take effect within cancel() itself.
    EXPECT_TRUE(live->isFinished());

    QScopedPointer<QNetworkReply> late(network.get(QNetworkRequest(silent.url())));
    token.abortOnCancel(late.get());
    EXPECT_TRUE(late->isFinished()) << "a reply registered after cancel() is aborted at once";
    EXPECT_EQ(late->error(), QNetworkReply::OperationCanceledError);
}

TEST(CancelToken, SleepEndsEarlyWhenCancelled)
{
    const struct {
        const char *why;
        std::chrono::milliseconds duration;
        bool cancelBefore;
        bool cancelWhileSleeping;
        std::string outcome;
    } cases[] = {
        {"an uncancelled sleep runs its course", 1ms, false, false, "slept"},
        {"cancelling wakes a long sleep", 10min, false, true, "cancelled"},
        {"an already cancelled token does not sleep at all", 10min, true, false, "cancelled"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const common::CancelToken token;
        if (c.cancelBefore)
            token.cancel();
        // sleepOutcome turns a Cancelled throw into "cancelled" and a full sleep into "slept", so
        // every case ends in one of those two texts.
        auto sleep = sleepOutcome(c.duration, token);
        if (c.cancelWhileSleeping) {
            token.cancel();
            EXPECT_FALSE(sleep.isReady()) << "the sleeper resumes in a later turn, not inside cancel()";
        }
        // Waits until the sleep task is done before waitFor reads its result.
        ASSERT_TRUE(testsupport::waitUntil([&] { return sleep.isReady(); }));
        EXPECT_EQ(QCoro::waitFor(sleep), c.outcome);
    }
}
