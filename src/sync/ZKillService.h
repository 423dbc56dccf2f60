#pragma once

#include <QNetworkAccessManager>
#include <QObject>

namespace syncing {

// The public killboard's client. It keeps a session of its own with a small
// in-memory cache (4 MiB, nothing on disk), apart from the API's.
class ZKillService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZKillService)

public:
    static constexpr qint64 MemoryCacheBytes = 4 * 1024 * 1024;

    explicit ZKillService(QObject *parent = nullptr);
    ~ZKillService() override;

    [[nodiscard]] QNetworkAccessManager &network() { return m_network; }

private:
    QNetworkAccessManager m_network;
};

} // namespace syncing
