/*
 * Builds picture requests that ask for gzip, and sorts a finished reply into a decoded picture, a
 * refusal on 404, or a passing failure. After a passing failure, PictureRetry keeps a monotonic
 * deadline for that key; holdsBack() reports the key as held back until the deadline is reached,
 * then drops it.
 */
#include "storage/PictureFetch.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "common/HttpBody.h"
#include "platform/Clock.h"

namespace storage {

QNetworkRequest pictureRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    common::askForGzip(request);
    return request;
}

PictureReply readPictureReply(QNetworkReply &reply)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    if (status == 404)
        return {PictureAnswer::Refused, {}, {}};
    // Without a status attribute (no HTTP answer at all), this test is skipped and the error check
    // below decides.
    if (statusAttribute.isValid() && (status < 200 || status > 299))
        return {};
    // Also a transfer cut off after a 2xx status line: its body is incomplete.
    if (reply.error() != QNetworkReply::NoError)
        return {};
    std::optional<QByteArray> body = common::wholeBody(reply);
    if (!body)
        return {};
    PictureReply answer;
    answer.body = std::move(*body);
    if (answer.body.isEmpty() || !answer.picture.loadFromData(answer.body))
        return {};
    answer.answer = PictureAnswer::Picture;
    return answer;
}

PictureRetry::PictureRetry(const platform::Clock &clock)
    : m_clock(clock)
{
}

void PictureRetry::failed(const QString &key)
{
    // A repeated failure replaces the earlier deadline, which restarts the full delay.
    m_retryAtMs.insert(key, m_clock.monotonicMs() + DelaySeconds * 1000);
}

bool PictureRetry::holdsBack(const QString &key)
{
    const auto retry = m_retryAtMs.constFind(key);
    if (retry == m_retryAtMs.cend())
        return false;
    if (m_clock.monotonicMs() < *retry)
        return true;
    m_retryAtMs.erase(retry);
    return false;
}

} // namespace storage
