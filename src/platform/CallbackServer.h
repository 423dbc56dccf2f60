#pragma once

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
// each connection carries one message, at most MaxCallbackUrlBytes, that must be a
// callback address, and is dropped otherwise.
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

enum class InstanceRole {
    Owner,      // runs: it owns the data folder and receives the links of later starts
    Forwarded,  // handed its link to the owner and leaves
    Unanswered, // leaves too: the owner never took the link
    Unusable,   // leaves: the data folder cannot be used (the lock's problem())
};

// Settles, as a process starts, whether it runs. The one that holds `lock` owns the
// data folder: it listens on `server` and runs. A start that finds the folder owned
// forwards `link` to the owner and leaves; the owner may have taken the lock and not
// listen yet, so it is given `timeoutMs` (-1: no limit) to answer. One whose folder
// cannot be locked at all does not run either: it would be a second writer beside any
// other start. A start never listens without the lock, so it cannot take the socket
// of an owner that is about to listen.
InstanceRole settleInstance(const InstanceLock &lock, CallbackServer &server, const QUrl &link,
                            int timeoutMs = 10000);

} // namespace platform
