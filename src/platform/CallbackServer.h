#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "platform/InstanceLock.h"

class QLocalServer;
class QLocalSocket;

namespace platform {

// The running instance's end of the single-instance channel. When the browser opens
// an eveauth-quillmere: link, the desktop starts a second `quillmere <url>` process,
// which hands the link over with forwardToRunningInstance() and exits. The socket is
// private to the user (UserAccessOption) and lives in the user's runtime folder;
// each connection carries one message, at most MaxCallbackUrlBytes and ended by a line
// break, that must be a callback address, and is dropped otherwise. The server answers
// CallbackDelivered once it has taken the address: only that tells the sender that
// its link arrived.
class CallbackServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallbackServer)

public:
    // The production name: a socket path in the user's runtime folder.
    [[nodiscard]] static QString defaultServerName();

    explicit CallbackServer(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~CallbackServer() override;

    // False when another instance is already listening on the name (or the socket
    // cannot be created); a leftover socket of a crashed instance is replaced.
    bool listen();
    // Stops listening as the process quits, and hangs up on the senders not yet
    // answered: a later start no longer finds an owner to take its link.
    void close();
    [[nodiscard]] QString serverName() const { return m_serverName; }

signals:
    void urlReceived(const QUrl &url);
    void messageRejected(const QString &reason);

private:
    void accept(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server;
};

// The second process's end: true when a running instance accepted the connection and
// the whole message was written. Blocks for at most `timeoutMs`.
bool forwardToRunningInstance(const QUrl &url, const QString &serverName = CallbackServer::defaultServerName(),
                              int timeoutMs = 3000);

// The server's answer to a message it took.
inline const QByteArray CallbackDelivered = QByteArrayLiteral("taken\n");

enum class InstanceRole {
    Owner,              // runs: it owns the data folder and receives the links of later starts
    Forwarded,          // handed its link to the owner and leaves
    Unanswered,         // leaves too: the owner never took the link
    OwnerStillQuitting, // leaves: the owner was still quitting when the wait ran out
    Unusable,           // leaves: the data folder cannot be used (the lock's problem())
};

// How long a start waits for the folder's owner; -1 is no limit.
struct StartWaits
{
    // For an owner that neither listens nor says it is quitting: one that has just
    // taken the lock listens at once.
    int answerMs = 10000;
    // For an owner that is quitting: it keeps the lock only for its last writes.
    int quitMs = 120000;
    // Called once when the start begins to wait for a quitting owner.
    std::function<void()> waitingForQuit;
};

// Settles, as a process starts, whether it runs. The one that holds `lock` owns the
// data folder: it listens on `server` and runs. A start that finds the folder owned
// forwards `link` to the owner and leaves once the owner has taken it. The owner may
// have taken the lock and not listen yet, or be quitting: a start waits for the one
// to answer, and for the other to leave, and then takes the lock and runs itself with
// its own link. One whose folder cannot be locked at all does not run either: it
// would be a second writer beside any other start. A start never listens without the
// lock, so it cannot take the socket of an owner that is about to listen.
InstanceRole settleInstance(InstanceLock &lock, CallbackServer &server, const QUrl &link, const StartWaits &waits = {});

} // namespace platform
