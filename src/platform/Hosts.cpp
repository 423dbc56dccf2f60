#include "platform/Hosts.h"

#include <QHostAddress>

#include "platform/Settings.h"

namespace platform {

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
    const QString configured = Settings().text(hostSettingKey(host), QString()).trimmed();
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

QUrl hostUrl(Host host, const QString &path, const QString &query)
{
    QUrl url = hostBaseUrl(host);
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

} // namespace platform
