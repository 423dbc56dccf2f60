/*
 * Checks wholeBody, which takes received bytes with their headers and gives back the body only
 * when it is whole. Plain bytes short of Content-Length give nothing, as do gzip streams that are
 * cut off, followed by stray bytes, empty or not gzip at all, and encodings not asked for. Header
 * names and the gzip name match regardless of case, and a chunked transfer makes Content-Length
 * irrelevant. Concatenated gzip members decode to the joined texts.
 */
#include "common/HttpBody.h"

#include <optional>

#include <gtest/gtest.h>

#include "support/StaticDataFiles.h"

// What the body check makes of a body and the headers it came with; nothing where the
// answer is no whole one.
TEST(HttpBody, OnlyAWholeBodyIsAnAnswer)
{
    const QByteArray text("1234567.89");
    const QByteArray gzip = testsupport::gzipBytes(text);
    // Content-Length counts the compressed bytes, as they came.
    const QByteArray length = QByteArray::number(gzip.size());
    const std::optional<QByteArray> none;
    const struct {
        const char *why;
        QByteArray received;
        common::HttpHeaders headers;
        std::optional<QByteArray> body;
    } cases[] = {
        {"plain, no length", text, {}, text},
        {"plain, its length", text, {{"Content-Length", "10"}}, text},
        {"plain, short of its length", text.left(7), {{"content-length", "10"}}, none},
        {"chunked: a length beside it means nothing", text.left(7), {{"Content-Length", "10"}, {"Transfer-Encoding", "chunked"}},
         text.left(7)},
        {"identity", text, {{"Content-Encoding", "identity"}}, text},
        {"gzip, whole", gzip, {{"Content-Encoding", "gzip"}, {"Content-Length", length}}, text},
        {"gzip, named in capitals", gzip, {{"content-encoding", "GZIP"}}, text},
        {"gzip, short of its length", gzip.left(20), {{"Content-Encoding", "gzip"}, {"Content-Length", length}}, none},
        {"gzip, a stream that does not end", gzip.left(20), {{"Content-Encoding", "gzip"}}, none},
        {"gzip, all but the last byte", gzip.chopped(1), {{"Content-Encoding", "gzip"}}, none},
        {"gzip, bytes after its end", gzip + "x", {{"Content-Encoding", "gzip"}}, none},
        {"gzip, two members", gzip + gzip, {{"Content-Encoding", "gzip"}}, text + text},
        {"gzip, empty", QByteArray(), {{"Content-Encoding", "gzip"}}, none},
        {"gzip, not gzip", text, {{"Content-Encoding", "gzip"}}, none},
        {"an encoding not asked for", text, {{"Content-Encoding", "br"}}, none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(common::wholeBody(c.received, c.headers), c.body);
    }
    // The third argument bounds the size; the text is 10 bytes, so a bound of 9 refuses it whether
    // it is inflated from gzip or arrived plain.
    EXPECT_EQ(common::wholeBody(gzip, {{"Content-Encoding", "gzip"}}, 9), std::nullopt) << "inflating past the bound";
    EXPECT_EQ(common::wholeBody(text, {}, 9), std::nullopt) << "past the bound as it came";
}
