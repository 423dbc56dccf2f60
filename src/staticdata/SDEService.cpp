#include "staticdata/SDEService.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QScopedPointer>
#include <QUuid>

#include <QCoro/QCoroNetworkReply>

#include <nlohmann/json.hpp>

#include "common/AsyncEvent.h"
#include "common/CancelToken.h"
#include "esi/ESIError.h"
#include "platform/Settings.h"
#include "staticdata/FileDownload.h"
#include "staticdata/SDEDatabaseCheck.h"
#include "staticdata/SDEError.h"
#include "staticdata/SDEImport.h"
#include "staticdata/ZipExtractor.h"

namespace staticdata {

namespace {

const QString OfflineWithoutData = QStringLiteral("No SDE data and can't reach update server.");

// A whole number under "buildNumber"; a line without one (or with another kind)
// gives nothing.
std::optional<qint64> buildNumberOf(const QByteArray &line)
{
    const nlohmann::json meta = nlohmann::json::parse(line.constBegin(), line.constEnd(), nullptr, false);
    if (!meta.is_object())
        return std::nullopt;
    const auto it = meta.find("buildNumber");
    if (it == meta.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (std::trunc(value) == value && std::abs(value) < 9.0e18)
            return static_cast<qint64>(value);
    }
    return std::nullopt;
}

} // namespace

struct SDEService::Decision
{
    common::AsyncEvent answered;
    bool yes = false;
};

SDEService::SDEService(QString dir, QUrl baseUrl, QObject *parent)
    : QObject(parent)
    , m_dir(std::move(dir))
    , m_baseUrl(std::move(baseUrl))
{
    m_network.setTransferTimeout(TimeoutMs);
}

SDEService::~SDEService()
{
    endWork();
}

QString SDEService::filePath(const char *name) const
{
    return QDir(m_dir).filePath(QLatin1String(name));
}

QString SDEService::databasePath() const
{
    return filePath("sde.sqlite");
}

QCoro::Task<> SDEService::prepare()
{
    if (m_closed || (m_isReady.get() && !m_copyUnchecked))
        co_return;
    // GCC 12 may destroy a temporary inside a co_await expression twice: every task
    // below is built as a named value first and then awaited.
    auto operation = m_operation.run(0, [this] { return runPrepare(); });
    co_await std::move(operation);
}

QCoro::Task<> SDEService::redownload()
{
    if (m_closed || m_operation.isRunning(0))
        co_return; // a check, a question or a download is already under way
    auto operation = m_operation.run(0, [this] { return runRedownload(); });
    co_await std::move(operation);
}

void SDEService::removeStaleFiles() const
{
    // What a run that was killed or quit half-way left behind: the importer's
    // unfinished databases (with their journals), partial downloads, the archive and
    // the extraction folder. None of them is ever read again.
    QDir dir(m_dir);
    const QStringList stale = dir.entryList({QStringLiteral(".sde.sqlite.import-*"), QStringLiteral("sde-download-*.part")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : stale)
        dir.remove(name);
    QFile::remove(filePath("sde-latest.zip"));
    QDir(filePath("sde-extract")).removeRecursively();
}

void SDEService::cancelDownload()
{
    endWork();
    // An open question is over too: nothing may answer it after the quit.
    if (m_needsDownloadConfirmation.get())
        m_needsDownloadConfirmation.set(false);
}

void SDEService::endWork()
{
    m_closed = true;
    // What awaits a request or the question resumes now, while this still lives: a
    // reply destroyed with its manager would never resume its awaiter. The work on a
    // worker ends at its next step; what awaits it then finds this gone.
    m_downloadCancel.cancel();
    common::abortReplies(m_network);
    if (const auto decision = std::exchange(m_decision, nullptr))
        decision->answered.close();
}

QCoro::Task<> SDEService::runPrepare()
{
    // A copy loaded without a look at the manifest (demo mode) still gets the check
    // for a newer build; its tables serve on while the check runs.
    if (m_isReady.get() && !m_copyUnchecked)
        co_return;
    m_copyUnchecked = false;
    QDir().mkpath(m_dir);
    removeStaleFiles();

    std::optional<qint64> latest;
    try {
        auto fetching = latestBuildNumber();
        latest = co_await std::move(fetching);
    } catch (...) {
        // Offline, a bad status or no build number: use whatever is there.
    }
    if (!latest) {
        if (!m_isReady.get() && !loadDatabase())
            m_error.set(OfflineWithoutData);
        co_return;
    }

    const platform::Settings settings;
    if (settings.integer(QLatin1String(BuildNumberKey), 0) == *latest && hasValidHeader() && hasValidSchema()
        && (m_isReady.get() || loadDatabase()))
        co_return;

    bool download = false;
    try {
        auto asking = askForDownload();
        download = co_await std::move(asking);
    } catch (const common::Cancelled &) {
        co_return; // the application quits while the question is open
    }
    if (!download) {
        // Not now: an older database that is whole still serves this run.
        loadLocalCopy();
        m_copyUnchecked = false;
        co_return;
    }
    auto loading = downloadAndLoad(*latest);
    co_await std::move(loading);
}

QCoro::Task<> SDEService::runRedownload()
{
    m_tables.close();
    m_isReady.set(false);
    platform::Settings().setValue(QLatin1String(BuildNumberKey), 0);
    m_error.set(std::nullopt);

    std::optional<qint64> latest;
    try {
        auto fetching = latestBuildNumber();
        latest = co_await std::move(fetching);
    } catch (...) {
    }
    if (latest) {
        auto loading = downloadAndLoad(*latest);
        co_await std::move(loading);
    } else if (!loadDatabase()) {
        m_error.set(OfflineWithoutData);
    }
}

QCoro::Task<bool> SDEService::askForDownload()
{
    auto decision = std::make_shared<Decision>();
    m_decision = decision;
    m_needsDownloadConfirmation.set(true);
    co_await decision->answered.wait();
    if (m_needsDownloadConfirmation.get())
        m_needsDownloadConfirmation.set(false);
    co_return decision->yes;
}

void SDEService::confirmDownload()
{
    answer(true);
}

void SDEService::declineDownload()
{
    answer(false);
}

void SDEService::answer(bool yes)
{
    if (m_needsDownloadConfirmation.get())
        m_needsDownloadConfirmation.set(false);
    if (const auto decision = std::exchange(m_decision, nullptr)) {
        decision->yes = yes;
        decision->answered.set();
    }
}

QCoro::Task<qint64> SDEService::latestBuildNumber()
{
    QUrl url = m_baseUrl;
    url.setPath(QLatin1String(ManifestPath));
    QNetworkRequest request(url);
    request.setTransferTimeout(TimeoutMs);
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(m_network.get(request));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw esi::TransportError(reply->error(), reply->errorString());
    if (status.toInt() < 200 || status.toInt() > 299)
        throw SDEError::downloadFailed(status.toInt());

    const QByteArray body = reply->readAll();
    // A body that is not UTF-8 counts as empty.
    if (QString::fromUtf8(body).toUtf8() != body)
        throw SDEError::noBuildNumber();
    for (const QByteArray &line : body.split('\n')) {
        if (line.isEmpty())
            continue;
        if (const auto build = buildNumberOf(line))
            co_return *build;
    }
    throw SDEError::noBuildNumber();
}

QCoro::Task<> SDEService::downloadAndImport(qint64 build)
{
    const common::CancelToken cancel;
    m_downloadCancel = cancel;
    m_isDownloading.set(true);
    m_progress.set(0.0);
    m_statusMessage.set(QStringLiteral("Downloading EVE SDE…"));
    const QString zipPath = filePath("sde-latest.zip");
    const QString extractDir = filePath("sde-extract");
    const QString partPath = QDir(m_dir).filePath(
        QStringLiteral("sde-download-%1.part").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // The extraction and the import run on, and end, after this service may have gone
    // (it cancels the work as it goes).
    const QPointer<SDEService> self(this);
    try {
        QUrl url = m_baseUrl;
        url.setPath(QLatin1String(ArchivePath));
        QNetworkRequest request(url);
        request.setTransferTimeout(TimeoutMs);
        std::function<void(double)> onProgress = [this](double fraction) { m_progress.set(fraction * 0.65); };
        auto downloading = downloadToFile(m_network, request, partPath, std::move(onProgress), cancel);
        const DownloadedFile download = co_await std::move(downloading);
        cancel.throwIfCancelled();
        // An error page saved as the archive would only fail later, less clearly.
        if (download.status < 200 || download.status > 299)
            throw SDEError::downloadFailed(download.status);

        QFile::remove(zipPath);
        if (!QFile::rename(partPath, zipPath)) {
            QFile::remove(partPath);
            throw std::runtime_error("The downloaded archive could not be moved into place.");
        }
        m_progress.set(0.67);
        m_statusMessage.set(QStringLiteral("Extracting…"));

        QDir(extractDir).removeRecursively();
        if (!QDir().mkpath(extractDir))
            throw std::runtime_error("The folder for the extracted files could not be created.");
        // A quit stops the extraction at its next chunk, as it stops the import.
        auto extracting = runInBackground([zipPath, extractDir, cancel] { extractZipArchive(zipPath, extractDir, {}, &cancel); });
        co_await std::move(extracting);
        cancel.throwIfCancelled();
        if (!self)
            throw common::Cancelled();

        QFile::remove(zipPath);
        m_progress.set(0.7);
        m_statusMessage.set(QStringLiteral("Importing types…"));
        // The old database stays in place until the new one is complete and checked.
        const QString database = databasePath();
        // A quit stops the import at its next step and keeps the old database.
        auto importing = runInBackground([extractDir, database, cancel] { importSDEReplacing(extractDir, database, &cancel); });
        co_await std::move(importing);
        // The new database is in place: its build number goes with it, quit or not, or
        // the next start would ask to download the same build again.
        platform::Settings().setValue(QLatin1String(BuildNumberKey), build);

        QDir(extractDir).removeRecursively();
        cancel.throwIfCancelled();
        if (!self)
            throw common::Cancelled();
        m_progress.set(1.0);
    } catch (...) {
        if (cancel.isCancelled()) {
            // Whatever the cancelled step left; the transfer already removed its file.
            QFile::remove(partPath);
            QFile::remove(zipPath);
            QDir(extractDir).removeRecursively();
            if (self)
                m_isDownloading.set(false);
            throw common::Cancelled();
        }
        m_isDownloading.set(false);
        throw;
    }
    m_isDownloading.set(false);
}

QCoro::Task<> SDEService::downloadAndLoad(qint64 build)
{
    std::exception_ptr failure;
    try {
        auto importing = downloadAndImport(build);
        co_await std::move(importing);
    } catch (const common::Cancelled &) {
        co_return; // the application is quitting: nothing to report
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_error.set(failureText(failure));
        co_return;
    }
    if (!loadDatabase())
        m_error.set(SDEError::openFailed().userText());
}

bool SDEService::hasValidHeader() const
{
    return hasValidSDEHeader(databasePath());
}

bool SDEService::hasValidSchema() const
{
    return hasValidSDESchema(databasePath());
}

bool SDEService::loadDatabase()
{
    const bool loaded = m_tables.load(databasePath());
    // The loaders may have replaced tables even when the load ends without data.
    m_tablesGeneration.set(m_tablesGeneration.get() + 1);
    if (!loaded)
        return false;
    m_isReady.set(true);
    m_statusMessage.set(QString());
    return true;
}

bool SDEService::loadLocalCopy()
{
    if (m_isReady.get())
        return true;
    if (!(hasValidHeader() && hasValidSchema() && loadDatabase()))
        return false;
    m_copyUnchecked = true;
    return true;
}

} // namespace staticdata
