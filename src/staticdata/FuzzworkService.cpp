#include "staticdata/FuzzworkService.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QScopedPointer>
#include <QUuid>

#include <QCoro/QCoroNetworkReply>

#include "common/CancelToken.h"
#include "esi/ESIError.h"
#include "esi/ESIService.h"
#include "platform/AppPaths.h"
#include "platform/Hosts.h"
#include "staticdata/FileDownload.h"
#include "staticdata/FuzzworkError.h"
#include "staticdata/PriceImport.h"

namespace staticdata {

namespace {

std::optional<QString> headerOf(const QNetworkReply &reply, const char *name)
{
    if (!reply.hasRawHeader(name))
        return std::nullopt;
    return QString::fromLatin1(reply.rawHeader(name));
}

std::optional<QString> headerOf(const QHash<QByteArray, QByteArray> &headers, const char *name)
{
    const auto it = headers.find(QByteArray(name));
    if (it == headers.end())
        return std::nullopt;
    return QString::fromLatin1(*it);
}

} // namespace

FuzzworkService::FuzzworkService(QString dir, QUrl csvUrl, QObject *parent)
    : QObject(parent)
    , m_dir(std::move(dir))
    , m_csvUrl(std::move(csvUrl))
    , m_db(QDir(m_dir).filePath(QStringLiteral("fuzzwork.sqlite")))
{
    m_network.setTransferTimeout(TimeoutMs);
    // Each run checks the ETag itself; a cached answer would hide a new file.
    m_network.setCache(nullptr);
    QDir().mkpath(m_dir);
    // A download that a killed run left half-way is never read again.
    QDir folder(m_dir);
    for (const QString &name : folder.entryList({QStringLiteral("prices-download-*.part")}, QDir::Files))
        folder.remove(name);
    if (m_db.openWithSchema())
        m_lastImportedDate.set(m_db.lastRowDate());
}

FuzzworkService::FuzzworkService(QObject *parent)
    : FuzzworkService(platform::appDataDir(), platform::hostUrl(platform::Host::Prices, QLatin1String(CsvPath)),
                      parent)
{
}

FuzzworkService::~FuzzworkService() = default;

void FuzzworkService::close()
{
    m_closed = true;
    common::abortReplies(m_network);
}

QString FuzzworkService::databasePath() const
{
    return m_db.path();
}

QNetworkRequest FuzzworkService::request() const
{
    QNetworkRequest request(m_csvUrl);
    request.setTransferTimeout(TimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, esi::ESIService::userAgent());
    return request;
}

QCoro::Task<> FuzzworkService::refreshIfNeeded()
{
    if (m_closed)
        co_return;
    // A caller that arrives while an update runs waits for it: returning at once
    // would let it read the database while the import has it closed.
    if (m_update.isRunning(0)) {
        auto joining = downloadAndImport();
        co_await std::move(joining);
        co_return;
    }
    // The valuation and the mining prices check at about the same time: overlapping
    // checks share one HEAD request and whatever update it starts.
    auto checking = m_check.run(0, [this] { return runCheck(); });
    co_await std::move(checking);
}

QCoro::Task<> FuzzworkService::runCheck()
{
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network.head(request()));
    // Awaited on the reply itself, which resumes at once when it is aborted: a wait on
    // its finished() signal would resume only on a later turn, and never if the
    // reply is destroyed with the service meanwhile.
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            m_error.set(reply->errorString());
        co_return;
    }
    // An error answer says nothing about the file; its ETag (if any) must not be
    // compared, and downloading now would only fetch the same error.
    if (status.toInt() < 200 || status.toInt() > 299) {
        m_error.set(FuzzworkError::downloadFailed(status.toInt()).userText());
        co_return;
    }
    HeadResponse head{headerOf(*reply, "ETag"), headerOf(*reply, "Last-Modified")};
    // Not held through the download and import: the service, and the reply with its
    // manager, may be gone when they end.
    reply.reset();
    if (head.etag && m_db.storedETag() == head.etag)
        co_return; // the local data is current
    auto updating = downloadAndImport(std::move(head));
    co_await std::move(updating);
}

QCoro::Task<> FuzzworkService::downloadAndImport(std::optional<HeadResponse> headResponse)
{
    if (m_closed)
        co_return;
    // Two checks that overlap (the valuation and the mining prices) share one update.
    auto updating = m_update.run(0, [this, headResponse] { return runUpdate(headResponse); });
    co_await std::move(updating);
}

QCoro::Task<> FuzzworkService::runUpdate(std::optional<HeadResponse> headResponse)
{
    m_isUpdating.set(true);
    m_progress.set(0.0);
    m_error.set(std::nullopt);
    m_statusMessage.set(QStringLiteral("Downloading market data…"));

    // In the application folder, like every other download: the system's temporary
    // folder may be small, shared or cleaned under us.
    const QString gzipPath = QDir(m_dir).filePath(
        QStringLiteral("prices-download-%1.part").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    DownloadedFile download;
    std::exception_ptr failure;
    try {
        QNetworkRequest get = request();
        std::function<void(double)> onProgress = [this](double fraction) { m_progress.set(0.65 * fraction); };
        auto downloading = downloadToFile(m_network, get, gzipPath, std::move(onProgress));
        download = co_await std::move(downloading);
        // An error page would only fail later as bad gzip data, less clearly.
        if (download.status < 200 || download.status > 299)
            throw FuzzworkError::downloadFailed(download.status);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QFile::remove(gzipPath);
        m_error.set(failureText(failure));
        m_isUpdating.set(false);
        co_return;
    }

    PriceDump dump;
    dump.gzipPath = gzipPath;
    dump.databasePath = databasePath();
    if (!download.headers.isEmpty()) {
        dump.etag = headerOf(download.headers, "etag");
        dump.lastModified = headerOf(download.headers, "last-modified");
    } else if (headResponse) {
        dump.etag = headResponse->etag;
        dump.lastModified = headResponse->lastModified;
    }
    dump.importedAt = QDateTime::currentDateTimeUtc();
    dump.rowDate = rowDate(dump.lastModified).value_or(dayString(dump.importedAt));

    m_progress.set(0.7);
    m_statusMessage.set(QStringLiteral("Importing market data…"));
    m_db.close();
    // The import runs on, and ends, after this service may have been destroyed.
    const QPointer<FuzzworkService> self(this);
    try {
        auto importing = runInBackground([dump] { importDump(dump, importRegions()); });
        co_await std::move(importing);
    } catch (...) {
        failure = std::current_exception();
    }
    QFile::remove(gzipPath);
    if (!self)
        co_return;
    m_db.open();
    if (failure) {
        m_error.set(failureText(failure));
        m_isUpdating.set(false);
        co_return;
    }
    m_lastImportedDate.set(dump.rowDate);
    m_progress.set(1.0);
    m_statusMessage.set(QString());
    m_isUpdating.set(false);
}

} // namespace staticdata
