#include "platform/CallbackServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "platform/CallbackUrl.h"

namespace platform {

namespace {

// A sender that neither finishes nor closes within this time is dropped.
constexpr int MessageTimeoutMs = 5000;

} // namespace

QString CallbackServer::defaultServerName()
{
    // The runtime folder ($XDG_RUNTIME_DIR, or a 0700 fallback Qt creates) belongs to
    // the user alone, so no other local user can take the name first and receive
    // forwarded sign-in codes.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QStringLiteral("quillmere-signin");
    return QDir(runtime).filePath(QStringLiteral("quillmere-signin"));
}

CallbackServer::CallbackServer(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
}

CallbackServer::~CallbackServer() = default;

bool CallbackServer::listen()
{
    if (m_server->isListening())
        return true;
    // Asked first because listening with socket options replaces an existing socket
    // file, which would silently cut off a running instance.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(m_serverName); // a leftover of a crashed instance
    return m_server->listen(m_serverName);
}

void CallbackServer::accept(QLocalSocket *socket)
{
    socket->setParent(this);
    struct Message
    {
        QByteArray bytes;
        bool settled = false; // reported (accepted or rejected) already
    };
    auto message = std::make_shared<Message>();
    const auto reject = [this, socket, message](const QString &reason) {
        if (message->settled)
            return;
        message->settled = true;
        emit messageRejected(reason);
        socket->abort();
    };

    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [reject] { reject(QStringLiteral("the sender did not finish in time")); });
    timer->start(MessageTimeoutMs);

    connect(socket, &QLocalSocket::readyRead, this, [socket, message, reject] {
        message->bytes.append(socket->readAll());
        if (message->bytes.size() > MaxCallbackUrlBytes)
            reject(QStringLiteral("the message is too long"));
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, message, reject] {
        socket->deleteLater();
        if (message->settled)
            return;
        message->bytes.append(socket->readAll());
        if (const auto url = parseCallbackUrl(message->bytes)) {
            message->settled = true;
            emit urlReceived(*url);
        } else {
            reject(QStringLiteral("the message is not an eveauth-quillmere: address"));
        }
    });
}

namespace {

enum class Forwarding { Sent, NobodyListens, Failed };

Forwarding forwardOnce(const QByteArray &message, const QString &serverName, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return Forwarding::NobodyListens;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return Forwarding::Failed;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return Forwarding::Sent;
}

QByteArray forwardedMessage(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded).toUtf8();
}

// How long a start that lost the lock waits before it looks for the owner again.
constexpr unsigned long OwnerPollMs = 20;

// Tries until the owner listens: it takes the lock before it listens.
bool forwardToOwner(const QUrl &url, const QString &serverName, int timeoutMs)
{
    const QByteArray message = forwardedMessage(url);
    if (message.size() > MaxCallbackUrlBytes)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const Forwarding outcome = forwardOnce(message, serverName, static_cast<int>(deadline.remainingTime()));
        if (outcome != Forwarding::NobodyListens)
            return outcome == Forwarding::Sent;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(OwnerPollMs);
    }
}

} // namespace

bool forwardToRunningInstance(const QUrl &url, const QString &serverName, int timeoutMs)
{
    const QByteArray message = forwardedMessage(url);
    if (message.size() > MaxCallbackUrlBytes)
        return false;
    return forwardOnce(message, serverName, timeoutMs) == Forwarding::Sent;
}

InstanceRole settleInstance(const InstanceLock &lock, CallbackServer &server, const QUrl &link, int timeoutMs)
{
    switch (lock.state()) {
    case InstanceLock::State::Held:
        break;
    case InstanceLock::State::HeldElsewhere:
        return forwardToOwner(link, server.serverName(), timeoutMs) ? InstanceRole::Forwarded : InstanceRole::Unanswered;
    case InstanceLock::State::Unavailable:
        return InstanceRole::Unusable;
    }
    if (server.listen())
        return InstanceRole::Owner;
    // Someone listens without the lock: a running instance of a version that took none.
    if (forwardToRunningInstance(link, server.serverName(), timeoutMs))
        return InstanceRole::Forwarded;
    // No socket could be made: run without one; a sign-in link can still be pasted.
    return InstanceRole::Owner;
}

} // namespace platform
