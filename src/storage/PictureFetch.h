#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace platform {
class Clock;
}

namespace storage {

// What one answer of the image server settles for a picture. The item icons and the
// portraits and logos follow the same rule: a 404 is the server's definite "no such
// picture" and is remembered; anything else that brings no picture (no connection, a
// cut-off transfer, another status, a body that does not decode, such as a captive
// portal's page) passes and is worth another try later.
enum class PictureAnswer { Picture, Refused, Passing };

struct PictureReply
{
    PictureAnswer answer = PictureAnswer::Passing;
    QImage picture;  // set for Picture
    QByteArray body; // the bytes the picture was decoded from, for Picture
};

// The request of a picture, whose reply readPictureReply() reads.
[[nodiscard]] QNetworkRequest pictureRequest(const QUrl &url);

// Reads a finished reply: the status first, then the transfer, then the body, which
// must have come whole (common::wholeBody): a JPEG cut short still decodes, its lower
// part grey.
[[nodiscard]] PictureReply readPictureReply(QNetworkReply &reply);

// The pictures whose last fetch failed in passing, each held back for DelaySeconds,
// so that a view redrawing while the image server is down costs that server one
// request per picture and period, not one per redraw, and a picture is asked for
// again once the period is over. Durations are on the monotonic clock, so setting the
// wall clock neither stretches nor skips the wait. The clock must outlive this.
class PictureRetry final
{
public:
    static constexpr qint64 DelaySeconds = 300;

    explicit PictureRetry(const platform::Clock &clock);

    void failed(const QString &key);
    // True while the key's delay runs. Once it is over the key is forgotten, so the
    // caller may fetch again.
    [[nodiscard]] bool holdsBack(const QString &key);

private:
    const platform::Clock &m_clock;
    QHash<QString, qint64> m_retryAtMs;
};

} // namespace storage
