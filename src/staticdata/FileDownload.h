#pragma once

#include <exception>
#include <functional>

#include <QByteArray>
#include <QHash>
#include <QNetworkRequest>
#include <QString>

#include <QCoro/QCoroTask>

#include "common/CancelToken.h"

class QNetworkAccessManager;

namespace staticdata {

struct DownloadedFile
{
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // names in lower case
};

// Streams the body of a GET to `filePath` as it arrives, so a large file is never
// held in memory, and reports the fraction received while the total is known.
// Returns the status and headers of any HTTP answer (the caller examines the
// status); throws esi::TransportError when no HTTP answer came or a 2xx one came cut
// short of its Content-Length, and a
// std::runtime_error when the file cannot be written. The file is removed unless a
// 2xx answer was written completely. Cancelling `cancel` aborts the transfer, which
// then ends as a transport error. `network` must outlive the call.
[[nodiscard]] QCoro::Task<DownloadedFile> downloadToFile(QNetworkAccessManager &network, QNetworkRequest request,
                                                          QString filePath, std::function<void(double)> onProgress,
                                                          common::CancelToken cancel = {});

// The text a service shows for a failure of its download, extraction or import:
// the user text of our own errors, the network's description of a transport error.
[[nodiscard]] QString failureText(const std::exception_ptr &failure);

// Runs `work` on the thread pool and waits for it without blocking the event loop.
// An exception of any type thrown by the work is rethrown here (QFuture itself would
// only carry QException subclasses).
[[nodiscard]] QCoro::Task<> runInBackground(std::function<void()> work);

} // namespace staticdata
