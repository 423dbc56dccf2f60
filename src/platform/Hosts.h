#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Every outside service Quillmere talks to. Each host is a setting with the
// production default, so tests and manual runs can point it at the fake services.
enum class Host {
    Api,        // the game's HTTP API
    Login,      // single sign-on
    Images,     // portraits, logos and item icons
    StaticData, // static data export manifest and archive
    Prices,     // daily market-price aggregate
    Killboard,  // public killboard
    Maker,      // privacy and support pages
};

[[nodiscard]] QString hostSettingKey(Host host);
[[nodiscard]] QString defaultHost(Host host);

// The scheme and authority requests to `host` start with. The setting may hold a
// bare host name ("esi.evetech.net", served over https) or a full origin. Plain
// http is accepted only for loopback addresses (the fake services); any other
// value that is not https falls back to the production default.
[[nodiscard]] QUrl hostBaseUrl(Host host);

// An address built from the base and an absolute path (with an optional query).
[[nodiscard]] QUrl hostUrl(Host host, const QString &path, const QString &query = {});

[[nodiscard]] bool isAcceptableServiceUrl(const QUrl &url);
[[nodiscard]] bool isLoopbackHost(const QString &host);

} // namespace platform
