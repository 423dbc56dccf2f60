#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "common/CancelToken.h"

namespace syncing {

// A killboard answer that is not a usable list: a status outside 200..299 (the
// "bad server response" of the killboard), a body above the size limit, or more
// pages than any real character has.
class ZKillError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The public killboard's client. It lists a character's losses and final-blow kills
// there as (killmail ID, hash, value) entries; the killmails themselves come from
// the game's API later. It keeps a session of its own with a small in-memory cache
// (4 MiB, nothing on disk), apart from the API's, and never sends a credential.
//
// A fetch walks pages 1, 2, ... one request at a time with a pause between them and
// stops at an empty page or one of fewer than PageSize entries. It returns all or
// nothing. Limits the killboard itself does not promise are enforced here: at most
// MaxPages pages and MaxBodyBytes per page, either of which fails the fetch.
// Main thread only; the service must outlive its calls.
class ZKillService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZKillService)

public:
    struct ZKillEntry
    {
        struct ZKB
        {
            QString hash;
            std::optional<double> totalValue; // ISK
        };
        qint64 killmail_id = 0;
        ZKB zkb;
    };

    static constexpr qint64 MemoryCacheBytes = 4 * 1024 * 1024;
    static constexpr int TimeoutMs = 60000;
    static constexpr qsizetype PageSize = 1000;
    // 200,000 killmails: far above any real pilot's history.
    static constexpr int MaxPages = 200;
    // A full page is about half a megabyte.
    static constexpr qint64 MaxBodyBytes = 16 * 1024 * 1024;

    // The killboard host of the settings (platform::Host::Killboard).
    explicit ZKillService(QObject *parent = nullptr);
    // An explicit origin, e.g. the fake services. Throws std::invalid_argument unless it
    // is https, or http to a loopback host.
    explicit ZKillService(QUrl baseUrl, QObject *parent = nullptr);
    ~ZKillService() override;

    [[nodiscard]] QNetworkAccessManager &network() { return m_network; }
    [[nodiscard]] const QUrl &baseUrl() const { return m_baseUrl; }

    // The pause between two pages; tests shorten it.
    void setPagePause(std::chrono::milliseconds pause) { m_pagePause = pause; }

    // The character's two lists on the killboard.
    enum class List
    {
        Losses,
        FinalBlows,
    };

    // Entries of the character's list whose IDs are not in `knownIDs`, in the
    // killboard's order, each ID once. Cancelling `cancel` aborts the page in flight or
    // ends the pause, asks for no further page and fails the fetch with
    // common::Cancelled.
    QCoro::Task<std::vector<ZKillEntry>> fetchList(List list, qint64 characterID, QSet<qint64> knownIDs,
                                                   common::CancelToken cancel = {});

    // Decodes one page: a JSON array of entry objects. Throws common::json::JsonError
    // for anything else. Entries whose hash is not hexadecimal are left out: the hash
    // goes into an API path later.
    [[nodiscard]] static std::vector<ZKillEntry> decodePage(const QByteArray &body, qsizetype *entryCount = nullptr);

private:
    QCoro::Task<QByteArray> getPage(QUrl url, common::CancelToken cancel);

    QUrl m_baseUrl;
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_pagePause{500};
};

// True for a non-empty text of hexadecimal digits only, the form of killmail hashes.
[[nodiscard]] bool isKillmailHash(const QString &hash);

} // namespace syncing
