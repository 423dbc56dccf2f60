#include "platform/CallbackServer.h"

#include <algorithm>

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

void CallbackServer::close()
{
    m_server->close();
    // A sender still waiting for its answer hears now that its link was not taken, and
    // finds the owner quitting instead of waiting for an answer that never comes.
    for (QLocalSocket *socket : findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly))
        socket->abort();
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
    // The message ends at its line break; a sender of an older version ends it by
    // hanging up instead, and waits for no answer.
    const auto settle = [this, socket, message, reject](bool answer) {
        if (message->settled)
            return;
        QByteArray bytes = message->bytes;
        if (answer)
            bytes.chop(1);
        if (const auto url = parseCallbackUrl(bytes)) {
            message->settled = true;
            emit urlReceived(*url);
            if (answer) {
                socket->write(CallbackDelivered);
                socket->disconnectFromServer();
            }
        } else {
            reject(QStringLiteral("the message is not an eveauth-quillmere: address"));
        }
    };

    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [reject] { reject(QStringLiteral("the sender did not finish in time")); });
    timer->start(MessageTimeoutMs);

    connect(socket, &QLocalSocket::readyRead, this, [socket, message, reject, settle] {
        if (message->settled)
            return;
        message->bytes.append(socket->readAll());
        if (message->bytes.size() > MaxCallbackUrlBytes + 1)
            reject(QStringLiteral("the message is too long"));
        else if (message->bytes.endsWith('\n'))
            settle(true);
    });
    connect(socket, &QLocalSocket::disconnected, this, [socket, message, settle] {
        socket->deleteLater();
        if (message->settled)
            return;
        message->bytes.append(socket->readAll());
        settle(message->bytes.endsWith('\n'));
    });
}

namespace {

enum class Forwarding {
    Sent,          // the owner took the link
    NobodyListens, // no owner listens (yet, or any more)
    Dropped,       // the owner hung up without taking it: it is quitting
    Failed,        // the owner did not answer in time
};

Forwarding forwardOnce(const QByteArray &message, const QString &serverName, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return Forwarding::NobodyListens;
    // Written bytes are no delivery: an owner that quits now never reads them. Only
    // its answer says that it took the link.
    socket.write(message + '\n');
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (socket.bytesAvailable() > 0) {
            answer.append(socket.readAll());
            continue;
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            return Forwarding::Dropped;
        if (!socket.waitForReadyRead(timeoutMs))
            return socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0 ? Forwarding::Failed
                                                                                                 : Forwarding::Dropped;
    }
    socket.disconnectFromServer();
    return answer == CallbackDelivered ? Forwarding::Sent : Forwarding::Dropped;
}

QByteArray forwardedMessage(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded).toUtf8();
}

// How long a start that found no owner to answer waits before it looks again.
constexpr unsigned long OwnerPollMs = 20;

} // namespace

bool forwardToRunningInstance(const QUrl &url, const QString &serverName, int timeoutMs)
{
    const QByteArray message = forwardedMessage(url);
    if (message.size() > MaxCallbackUrlBytes)
        return false;
    return forwardOnce(message, serverName, timeoutMs) == Forwarding::Sent;
}

InstanceRole settleInstance(InstanceLock &lock, CallbackServer &server, const QUrl &link, const StartWaits &waits)
{
    const QByteArray message = forwardedMessage(link);
    // The owner takes the lock before it listens, and a quitting one stops listening
    // before it lets the lock go: a start keeps looking until one of the two answers.
    const QDeadlineTimer answerDeadline(waits.answerMs);
    QDeadlineTimer quitDeadline(QDeadlineTimer::Forever);
    bool toldWaiting = false;
    while (lock.state() == InstanceLock::State::HeldElsewhere) {
        if (message.size() > MaxCallbackUrlBytes)
            return InstanceRole::Unanswered;
        const qint64 left = answerDeadline.isForever() ? -1 : std::max<qint64>(answerDeadline.remainingTime(), 0);
        const Forwarding outcome = forwardOnce(message, server.serverName(), static_cast<int>(left));
        if (outcome == Forwarding::Sent)
            return InstanceRole::Forwarded;
        if (outcome == Forwarding::Failed)
            return InstanceRole::Unanswered;
        if (lock.tryAgain() != InstanceLock::State::HeldElsewhere)
            break;
        if (lock.ownerQuitting()) {
            if (!toldWaiting) {
                toldWaiting = true;
                quitDeadline.setRemainingTime(waits.quitMs);
                if (waits.waitingForQuit)
                    waits.waitingForQuit();
            }
            if (quitDeadline.hasExpired())
                return InstanceRole::OwnerStillQuitting;
        } else if (answerDeadline.hasExpired()) {
            return InstanceRole::Unanswered;
        }
        QThread::msleep(OwnerPollMs);
    }
    if (lock.state() == InstanceLock::State::Unavailable)
        return InstanceRole::Unusable;
    if (server.listen())
        return InstanceRole::Owner;
    // Someone listens without the lock: a running instance of a version that took none.
    if (forwardToRunningInstance(link, server.serverName(), waits.answerMs))
        return InstanceRole::Forwarded;
    // No socket could be made: run without one; a sign-in link can still be pasted.
    return InstanceRole::Owner;
}

} // namespace platform
