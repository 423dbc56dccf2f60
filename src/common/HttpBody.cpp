/*
 * Turns a finished HTTP reply into its complete body or into nothing. A header lookup first checks
 * Content-Length against the bytes received, unless Transfer-Encoding is present. Content-Encoding
 * then chooses between returning the bytes as they came and inflating them with zlib, both under
 * the same size cap. The reply overload reads the remaining bytes and raw header pairs and passes
 * them to the byte-array overload, so both paths run the same checks in the same order.
 */
#include "common/HttpBody.h"

#include <algorithm>

#include <QNetworkReply>
#include <QNetworkRequest>

#include <zlib.h>

#include "common/StrictNumber.h"

namespace common {

namespace {

// The first header whose name matches without regard to case wins, and its value is trimmed. Only
// an absent header gives nullopt, so a header that is present with an empty value yields an empty
// array.
std::optional<QByteArray> header(const HttpHeaders &headers, const char *name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.trimmed();
    }
    return std::nullopt;
}

// Every gzip member of `gzip`, one after the other as HTTP allows; nothing unless the
// last one ends with the data.
std::optional<QByteArray> inflateGzip(const QByteArray &gzip, qsizetype maxBytes)
{
    z_stream stream{};
    // 16 + window bits: a gzip wrapper, its CRC and length checked by zlib.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gzip.constData()));
    stream.avail_in = static_cast<uInt>(gzip.size());
    QByteArray out;
    constexpr qsizetype Window = 64 * 1024;
    int result = Z_OK;
    while (result != Z_STREAM_END || stream.avail_in > 0) {
        if (result == Z_STREAM_END && inflateReset(&stream) != Z_OK)
            break;
        const qsizetype before = out.size();
        out.resize(before + Window);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + before);
        stream.avail_out = static_cast<uInt>(Window);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
        // Z_BUF_ERROR: no progress, the input ran out before the stream's end.
        if ((result != Z_OK && result != Z_STREAM_END) || out.size() > maxBytes)
            break;
    }
    // Empty input never reaches Z_STREAM_END: inflate returns Z_BUF_ERROR on the first pass, so
    // the result is nothing.
    const bool ended = result == Z_STREAM_END && stream.avail_in == 0 && out.size() <= maxBytes;
    // Reached on every path after a successful init, so zlib's state is freed whether or not the
    // stream ended.
    inflateEnd(&stream);
    if (!ended)
        return std::nullopt;
    return out;
}

} // namespace

void askForGzip(QNetworkRequest &request)
{
    request.setRawHeader("Accept-Encoding", "gzip");
}

bool fillsContentLength(qint64 received, const HttpHeaders &headers)
{
    if (header(headers, "Transfer-Encoding"))
        return true; // a length beside it means nothing
    const std::optional<QByteArray> length = header(headers, "Content-Length");
    // A Content-Length that parseStrictInt64 rejects counts as no length, and the body is
    // accepted.
    const std::optional<qint64> announced = length ? parseStrictInt64(QByteArrayView(*length)) : std::nullopt;
    // More bytes than announced also passes. For example, 100 bytes received against a length of
    // 120 fails.
    return !announced || received >= *announced;
}

std::optional<QByteArray> wholeBody(const QByteArray &received, const HttpHeaders &headers, qsizetype maxBytes)
{
    if (!fillsContentLength(received.size(), headers))
        return std::nullopt;
    // Lowercased, so "GZIP" matches; a missing header reads as empty and is treated as identity.
    const QByteArray encoding = header(headers, "Content-Encoding").value_or(QByteArray()).toLower();
    if (encoding.isEmpty() || encoding == "identity")
        return received.size() <= maxBytes ? std::optional(received) : std::nullopt;
    if (encoding == "gzip" || encoding == "x-gzip")
        return inflateGzip(received, maxBytes);
    // Any other value, including a list such as "gzip, br", gives nothing.
    return std::nullopt;
}

std::optional<QByteArray> wholeBody(QNetworkReply &reply, qsizetype maxBytes)
{
    // readAll consumes the buffered bytes, so a second call sees only what arrived after the
    // first.
    return wholeBody(reply.readAll(), reply.rawHeaderPairs(), maxBytes);
}

} // namespace common
