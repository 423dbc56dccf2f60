#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QPair>

class QNetworkReply;
class QNetworkRequest;

namespace common {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The most a gzip body inflates to before it counts as no answer: far above any real
// answer, and a bound on what a few compressed bytes can make us hold.
inline constexpr qsizetype MaxInflatedBodyBytes = 256 * 1024 * 1024;

// Asks for the body gzip-encoded and leaves its decoding to wholeBody(). Qt 6.4 undoes
// an encoding it asked for itself, drops the Content-Length, and takes a stream cut
// short for the whole answer: what of it decodes (a number missing its last digits)
// would pass for what the server sent. A cache of the manager keeps the body as it
// came, still encoded, with the headers that say so.
void askForGzip(QNetworkRequest &request);

// Whether `received` bytes are all of a body whose headers announce a Content-Length
// (a chunked body ends by its last chunk instead). True without such a length.
[[nodiscard]] bool fillsContentLength(qint64 received, const HttpHeaders &headers);

// The body of a finished answer as the server sent it, inflated when it came
// gzip-encoded. Nothing when it came cut short (fewer bytes than its Content-Length,
// or a gzip stream that does not end), in an encoding this does not read, or
// inflating past `maxBytes`: no part of such a body is an answer.
[[nodiscard]] std::optional<QByteArray> wholeBody(const QByteArray &received, const HttpHeaders &headers,
                                                  qsizetype maxBytes = MaxInflatedBodyBytes);
// Reads what is left of the reply.
[[nodiscard]] std::optional<QByteArray> wholeBody(QNetworkReply &reply, qsizetype maxBytes = MaxInflatedBodyBytes);

} // namespace common
