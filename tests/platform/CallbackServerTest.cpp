#include "platform/CallbackServer.h"
#include "platform/CallbackUrl.h"
#include "platform/InstanceLock.h"
#include "support/WaitUntil.h"

#include <future>

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {

class CallbackServerTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("signin"));
    platform::CallbackServer server{name};

    // Sends raw bytes as a second process would, then hangs up. The socket waits
    // without a limit of its own: only the test runner's timeout ends a wait that hangs.
    void sendRaw(const QByteArray &bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(-1));
        socket.write(bytes);
        while (socket.bytesToWrite() > 0)
            ASSERT_TRUE(socket.waitForBytesWritten(-1));
        socket.disconnectFromServer();
    }
};


TEST_F(CallbackServerTest, ForwardedCallbackReachesTheRunningInstance)
{
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &platform::CallbackServer::urlReceived);
    const QUrl url(QStringLiteral("eveauth-quillmere://quillmere?code=abc%2B1&state=xyz"));
    // From a thread, as from a process of its own: the owner's event loop answers.
    QFuture<bool> sent = QtConcurrent::run([&] { return platform::forwardToRunningInstance(url, name); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent.isFinished() && received.count() == 1; }));
    EXPECT_TRUE(sent.result()) << "the owner said it took the link";
    EXPECT_EQ(received.at(0).at(0).toUrl(), url);

    platform::CallbackServer second(name);
    EXPECT_FALSE(second.listen()) << "a second instance must forward instead of listening";
}

TEST_F(CallbackServerTest, RejectsMessagesThatAreNotCallbacks)
{
    ASSERT_TRUE(server.listen());
    QSignalSpy received(&server, &platform::CallbackServer::urlReceived);
    QSignalSpy rejected(&server, &platform::CallbackServer::messageRejected);

    const QByteArray oversize = "eveauth-quillmere://quillmere?code=" + QByteArray(platform::MaxCallbackUrlBytes, 'a');
    const QByteArray messages[] = {oversize, "https://evil.example/?code=1&state=2", "", "not a url at all \x01"};
    for (const QByteArray &message : messages) {
        const auto before = rejected.count();
        sendRaw(message);
        ASSERT_TRUE(testsupport::waitUntil([&] { return rejected.count() > before; })) << message.left(40).constData();
    }
    EXPECT_EQ(received.count(), 0);
    EXPECT_FALSE(platform::forwardToRunningInstance(QUrl(QString::fromLatin1(oversize)), name))
        << "the forwarder does not even send an oversize address";
}

// Two starts at the same moment: the one that took the lock runs, though the other
// may look for it before it listens. The other never listens, so it cannot take the
// owner's socket; it forwards its link once the owner listens, and leaves.
TEST_F(CallbackServerTest, AStartWithoutTheLockForwardsItsLinkToTheOwner)
{
    const QTemporaryDir folder;
    platform::InstanceLock owner(folder.path());
    ASSERT_EQ(owner.state(), platform::InstanceLock::State::Held);
    QSignalSpy received(&server, &platform::CallbackServer::urlReceived);
    const QUrl link(QStringLiteral("eveauth-quillmere://quillmere?code=abc&state=xyz"));

    {
        // Before the owner listens, a start that may not wait for it leaves unanswered.
        platform::InstanceLock lock(folder.path());
        platform::CallbackServer other(name);
        EXPECT_EQ(platform::settleInstance(lock, other, link, {0, 0, {}}), platform::InstanceRole::Unanswered);
        EXPECT_FALSE(QFile::exists(name)) << "it did not listen in the owner's place";
    }

    // One that waits, on a thread of its own as it would be in a process of its own.
    std::promise<void> started;
    QFuture<platform::InstanceRole> waiting = QtConcurrent::run([&folder, this, &started, link] {
        platform::InstanceLock lock(folder.path());
        platform::CallbackServer other(name);
        started.set_value();
        return platform::settleInstance(lock, other, link, {-1, -1, {}});
    });
    started.get_future().wait();
    const QUrl activate(QStringLiteral("eveauth-quillmere://quillmere/activate"));
    EXPECT_EQ(platform::settleInstance(owner, server, activate, {-1, -1, {}}), platform::InstanceRole::Owner);
    ASSERT_TRUE(testsupport::waitUntil([&] { return waiting.isFinished() && received.count() == 1; }));
    EXPECT_EQ(waiting.result(), platform::InstanceRole::Forwarded);
    EXPECT_EQ(received.at(0).at(0).toUrl(), link);
}

TEST(CallbackUrl, ParsesOnlyOurScheme)
{
    EXPECT_TRUE(platform::parseCallbackUrl(QStringLiteral("eveauth-quillmere://quillmere?code=1&state=2")));
    EXPECT_TRUE(platform::parseCallbackUrl(QStringLiteral(" EVEAUTH-QUILLMERE://quillmere?code=1 ")));
    EXPECT_FALSE(platform::parseCallbackUrl(QStringLiteral("eveauth-quillmerex://quillmere?code=1")));
    EXPECT_FALSE(platform::parseCallbackUrl(QStringLiteral("quillmere?code=1")));
    EXPECT_FALSE(platform::parseCallbackUrl(QString()));
}

} // namespace
