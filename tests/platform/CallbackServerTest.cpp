#include "platform/CallbackServer.h"
#include "platform/CallbackUrl.h"
#include "support/WaitUntil.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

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
    EXPECT_TRUE(platform::forwardToRunningInstance(url, name));
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.count() == 1; }));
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

TEST(CallbackUrl, ParsesOnlyOurScheme)
{
    EXPECT_TRUE(platform::parseCallbackUrl(QStringLiteral("eveauth-quillmere://quillmere?code=1&state=2")));
    EXPECT_TRUE(platform::parseCallbackUrl(QStringLiteral(" EVEAUTH-QUILLMERE://quillmere?code=1 ")));
    EXPECT_FALSE(platform::parseCallbackUrl(QStringLiteral("eveauth-quillmerex://quillmere?code=1")));
    EXPECT_FALSE(platform::parseCallbackUrl(QStringLiteral("quillmere?code=1")));
    EXPECT_FALSE(platform::parseCallbackUrl(QString()));
}

} // namespace
