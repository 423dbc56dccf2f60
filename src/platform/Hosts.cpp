#include "platform/Hosts.h"

#include <array>

#include <QHostAddress>
#include <QMutex>

#include "platform/Settings.h"

namespace platform {

namespace {

constexpr std::size_t HostCount = static_cast<std::size_t>(Host::Maker) + 1;

// Every painted row with a portrait asks for the image host, so the look-up keeps
// one settings store open: opening one per call checks the settings file on disk
// each time. The stores of one process share the file's keys in memory, so a host
// written, removed or cleared through any other store (ours or a plain QSettings)
// is what the next look-up reads. The origin worked out of the last text read is
// kept, since the text rarely changes. Look-ups may come from worker threads.
class HostLookup final
{
public:
    QUrl baseUrl(Host host)
    {
        const QMutexLocker lock(&m_mutex);
        const QString configured = m_settings.text(hostSettingKey(host), QString()).trimmed();
        Known &known = m_known.at(static_cast<std::size_t>(host));
        if (!known.origin.isValid() || known.configured != configured)
            known = {configured, originOf(host, configured)};
        return known.origin;
    }

private:
    struct Known
    {
        QString configured;
        QUrl origin;
    };

    static QUrl originOf(Host host, const QString &configured)
    {
        if (!configured.isEmpty()) {
            const QUrl url = configured.contains(QLatin1String("://"))
                ? QUrl(configured, QUrl::StrictMode)
                : QUrl(QStringLiteral("https://") + configured, QUrl::StrictMode);
            if (isAcceptableServiceUrl(url)) {
                QUrl origin;
                origin.setScheme(url.scheme());
                origin.setHost(url.host());
                origin.setPort(url.port());
                return origin;
            }
        }
        QUrl origin;
        origin.setScheme(QStringLiteral("https"));
        origin.setHost(defaultHost(host));
        return origin;
    }

    QMutex m_mutex;
    Settings m_settings;
    std::array<Known, HostCount> m_known;
};

HostLookup &hostLookup()
{
    // Never destroyed: a look-up may come while the process's statics are going away.
    static auto *lookup = new HostLookup;
    return *lookup;
}

} // namespace

QString hostSettingKey(Host host)
{
    switch (host) {
    case Host::Api: return QStringLiteral("apiHost");
    case Host::Login: return QStringLiteral("loginHost");
    case Host::Images: return QStringLiteral("imageHost");
    case Host::StaticData: return QStringLiteral("staticDataHost");
    case Host::Prices: return QStringLiteral("priceHost");
    case Host::Killboard: return QStringLiteral("killboardHost");
    case Host::Maker: return QStringLiteral("makerHost");
    }
    return {};
}

QString defaultHost(Host host)
{
    switch (host) {
    case Host::Api: return QStringLiteral("esi.evetech.net");
    case Host::Login: return QStringLiteral("login.eveonline.com");
    case Host::Images: return QStringLiteral("images.evetech.net");
    case Host::StaticData: return QStringLiteral("developers.eveonline.com");
    case Host::Prices: return QStringLiteral("market.fuzzwork.co.uk");
    case Host::Killboard: return QStringLiteral("zkillboard.com");
    case Host::Maker: return QStringLiteral("quillmere.app");
    }
    return {};
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAcceptableServiceUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QUrl hostBaseUrl(Host host)
{
    return hostLookup().baseUrl(host);
}

QUrl hostUrl(Host host, const QString &path, const QString &query)
{
    QUrl url = hostBaseUrl(host);
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

} // namespace platform
