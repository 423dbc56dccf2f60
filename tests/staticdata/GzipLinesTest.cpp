/*
 * Tests the gzip reader: gzipHeaderLength measures the header, and inflateGzipLines inflates the
 * DEFLATE data and hands each line to a callback. Inputs come from testsupport::gzipBytes, which
 * builds a gzip file with the chosen header flags. linesOf turns any FuzzworkError into a one-line
 * result, so success and refusal are both checked with a single EXPECT_EQ.
 */
#include "staticdata/GzipLines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "staticdata/FuzzworkError.h"
#include "support/StaticDataFiles.h"

namespace {

// Views the array's bytes without copying, so the span is valid only while data lives and is not
// changed.
std::span<const unsigned char> bytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const unsigned char *>(data.constData()), static_cast<std::size_t>(data.size())};
}

// The lines of a gzip file, or {"<badGzip>"} when it is refused.
std::vector<std::string> linesOf(const QByteArray &gzip)
{
    std::vector<std::string> lines;
    try {
        staticdata::inflateGzipLines(bytesOf(gzip), [&](std::string_view line) { lines.emplace_back(line); });
    } catch (const staticdata::FuzzworkError &error) {
        // Every refusal must carry this same user text, whichever part of the input failed; other
        // exception types are not caught and fail the test.
        EXPECT_EQ(error.userText(), QStringLiteral("Fuzzwork dump was not valid gzip data."));
        return {"<badGzip>"};
    }
    return lines;
}

} // namespace

TEST(GzipHeader, EachFlagMovesTheDataStart)
{
    const QByteArray text("a,b\n");
    // length is the expected header size for the text wrapped with flags. The last case adds each
    // flag's own growth to the 10-byte base: 5 for FEXTRA, 5 for FNAME, 8 for FCOMMENT and 2 for
    // FHCRC, 30 in all.
    const struct {
        const char *why;
        unsigned char flags;
        std::size_t length;
    } cases[] = {
        {"no flags", 0, 10},
        {"FHCRC adds two bytes", 2, 12},
        {"FEXTRA adds the length field and the field", 4, 15},
        {"FNAME skips past the zero byte", 8, 15},
        {"FCOMMENT skips past the zero byte", 16, 18},
        {"all together", 2 | 4 | 8 | 16, 10 + 5 + 5 + 8 + 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray file = testsupport::gzipBytes(text, c.flags);
        EXPECT_EQ(staticdata::gzipHeaderLength(bytesOf(file)), c.length);
        // Every header variant must still yield the single line, so a wrong data start shows up as
        // a refusal or as wrong lines.
        EXPECT_EQ(linesOf(file), std::vector<std::string>{"a,b"});
    }
}

TEST(GzipHeader, RefusedHeaders)
{
    const QByteArray good = testsupport::gzipBytes("x\n");
    QByteArray wrongMagic = good;
    wrongMagic[1] = char(0x8C);
    QByteArray wrongMethod = good;
    wrongMethod[2] = char(7);
    // These literals hold zero bytes, so their lengths are given explicitly; the one-argument
    // QByteArray constructor would stop at the first zero.
    QByteArray nameWithoutEnd("\x1F\x8B\x08\x08\0\0\0\0\0\x03namenamename", 22);
    QByteArray extraTooShort("\x1F\x8B\x08\x04\0\0\0\0\0\x03", 10);
    // Appending one zero byte gives an 11-byte file, too short for the two-byte extra length
    // field.
    extraTooShort.append(char(0));
    // The declared extra length runs past the end of these 13 bytes.
    QByteArray extraPastEnd("\x1F\x8B\x08\x04\0\0\0\0\0\x03\xFF\x00\x01", 13);
    const struct {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"ten bytes", good.left(10)},
        {"wrong magic", wrongMagic},
        {"method other than DEFLATE", wrongMethod},
        {"FNAME without a zero byte", nameWithoutEnd},
        {"FEXTRA in an 11-byte file", extraTooShort},
        {"FEXTRA longer than the file", extraPastEnd},
        {"an error page", QByteArray("<html><body>Not Found</body></html>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case is refused both by the header check alone and by the full line reader.
        EXPECT_EQ(staticdata::gzipHeaderLength(bytesOf(c.bytes)), std::nullopt);
        EXPECT_EQ(linesOf(c.bytes), std::vector<std::string>{"<badGzip>"});
    }
}

TEST(GzipInflate, CutsLinesAcrossWindows)
{
    // More than one 256 KiB window, with lines crossing window borders, empty lines
    // and a last line without a line feed.
    QByteArray text;
    std::vector<std::string> expected;
    for (int i = 0; i < 40000; ++i) {
        const std::string line = "10000002|" + std::to_string(i) + "|true,1.5,2,3,4,5,6,7,8";
        text.append(line.c_str()).append('\n');
        // Every thousandth line is followed by an extra empty line that expected leaves out, so
        // empty lines must produce no callback.
        if (i % 1000 == 0)
            text.append('\n');
        expected.push_back(line);
    }
    text.append("last");
    expected.emplace_back("last");
    // Makes sure the text is bigger than one inflate window; otherwise no line would cross a
    // window border.
    ASSERT_GT(text.size(), qsizetype(staticdata::InflateWindowBytes));
    EXPECT_EQ(linesOf(testsupport::gzipBytes(text)), expected);
}

TEST(GzipInflate, TruncatedOrCorruptDataIsRefused)
{
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text.append("line ").append(QByteArray::number(i * 7919)).append('\n');
    const QByteArray file = testsupport::gzipBytes(text);
    // gzipBytes without flags writes the 10-byte header, as the first test shows.
    const qsizetype header = 10;
    // Cut inside the DEFLATE data: zlib stops making progress with no input left.
    for (const qsizetype keep : {header, header + 1, header + 100, file.size() / 2, file.size() - 9}) {
        // The cuts range from the bare header to all but the 8-byte trailer and one more byte.
        SCOPED_TRACE(keep);
        EXPECT_EQ(linesOf(file.left(keep)), std::vector<std::string>{"<badGzip>"});
    }
    QByteArray corrupt = file;
    // Overwrites the 40 bytes right after the header with 0xFF, so the DEFLATE stream is corrupt
    // from its start.
    for (qsizetype i = header; i < header + 40; ++i)
        corrupt[i] = char(0xFF);
    EXPECT_EQ(linesOf(corrupt), std::vector<std::string>{"<badGzip>"});

    // Dropping only the trailer is accepted: the trailer is not verified.
    EXPECT_EQ(linesOf(file.left(file.size() - 8)).size(), 20000u);
}
