#include "staticdata/FileDownload.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrent>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include "common/BackgroundWorkers.h"
#include "common/HttpBody.h"
#include "esi/ESIError.h"
#include "staticdata/ServiceError.h"
#include "staticdata/ZipExtractor.h"

namespace staticdata {

QCoro::Task<DownloadedFile> downloadToFile(QNetworkAccessManager &network, QNetworkRequest request, QString filePath,
                                           std::function<void(double)> onProgress, common::CancelToken cancel)
{
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(filePath, file->errorString()).toStdString());
    auto writeFailed = std::make_shared<bool>(false);
    // The file as the server keeps it, its length checked below: Qt would undo a gzip
    // encoding and take a stream cut short for the whole file.
    request.setRawHeader("Accept-Encoding", "identity");

    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(network.get(request));
    QNetworkReply *raw = reply.get();
    cancel.abortOnCancel(raw);
    auto written = std::make_shared<qint64>(0);
    // The reply is the context: the connection ends with it. The bar follows the bytes
    // written rather than Qt's progress signal, which Qt holds back to a few a second.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, writeFailed, written, onProgress] {
        const QByteArray chunk = raw->readAll();
        if (*writeFailed)
            return;
        if (file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            raw->abort();
            return;
        }
        *written += chunk.size();
        // The body of an error answer is no part of the file: it moves no bar.
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 total = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (total > 0 && status >= 200 && status <= 299 && onProgress)
            onProgress(static_cast<double>(std::min(*written, total)) / static_cast<double>(total));
    });
    co_await raw;

    const QByteArray rest = raw->readAll();
    if (!*writeFailed && file->write(rest) != rest.size())
        *writeFailed = true;
    *written += rest.size();
    const bool flushed = file->flush();
    file->close();

    if (*writeFailed || !flushed) {
        QFile::remove(filePath);
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(filePath, file->errorString()).toStdString());
    }
    // Read the status first: Qt also flags every 4xx/5xx answer as an error.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        QFile::remove(filePath);
        throw esi::TransportError(raw->error(), raw->errorString());
    }
    DownloadedFile result;
    result.status = status.toInt();
    for (const auto &[name, value] : raw->rawHeaderPairs())
        result.headers.insert(name.toLower(), value);
    // An answer cut off in the middle carries a status but is no complete file, and Qt
    // does not always call it failed.
    if (result.status >= 200 && result.status <= 299) {
        if (raw->error() != QNetworkReply::NoError) {
            QFile::remove(filePath);
            throw esi::TransportError(raw->error(), raw->errorString());
        }
        if (!common::fillsContentLength(*written, raw->rawHeaderPairs())) {
            QFile::remove(filePath);
            throw esi::TransportError::cutShort();
        }
    }
    if (result.status < 200 || result.status > 299)
        QFile::remove(filePath);
    co_return result;
}

QCoro::Task<> runInBackground(std::function<void()> work)
{
    QFuture<std::exception_ptr> future =
        QtConcurrent::run(&common::backgroundWorkers(), [work = std::move(work)]() -> std::exception_ptr {
            try {
                work();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
    const std::exception_ptr error = co_await future;
    if (error)
        std::rethrow_exception(error);
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ServiceError &error) {
        return error.userText();
    } catch (const ZipExtractionError &error) {
        return error.userText();
    } catch (const esi::TransportError &error) {
        return error.text();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

} // namespace staticdata
