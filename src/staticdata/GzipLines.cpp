/*
 * Decodes gzip data held in memory into text lines or into line-aligned blocks without ever
 * holding the whole decoded text. gzipHeaderLength finds where the DEFLATE stream begins.
 * inflateRawBlocks drives zlib over that stream one fixed output window at a time and cuts each
 * window's output at its last line feed, and forEachLine splits a block into its non-empty lines.
 * The gzip entry points reject a bad header with badGzip before any inflating, and the line
 * variants are built on the block decoder.
 */
#include "staticdata/GzipLines.h"

#include <cstring>
#include <memory>
#include <string>

#include <zlib.h>

#include "staticdata/FuzzworkError.h"

namespace staticdata {

namespace {

constexpr unsigned char FlagHeaderCrc = 2;
constexpr unsigned char FlagExtra = 4;
constexpr unsigned char FlagName = 8;
constexpr unsigned char FlagComment = 16;

// Past the zero byte that ends a text field starting at `from`; one past the end
// of the data when there is none, which the caller's length check then refuses.
std::size_t skipZeroTerminated(std::span<const unsigned char> bytes, std::size_t from)
{
    if (from >= bytes.size())
        return bytes.size() + 1;
    const void *zero = std::memchr(bytes.data() + from, 0, bytes.size() - from);
    if (!zero)
        return bytes.size() + 1;
    return static_cast<std::size_t>(static_cast<const unsigned char *>(zero) - bytes.data()) + 1;
}

// Ends the zlib stream on every way out, throws included, but only after inflateInit2 has
// succeeded, which `started` records.
struct InflateStream
{
    z_stream stream{};
    bool started = false;
    ~InflateStream()
    {
        if (started)
            inflateEnd(&stream);
    }
};

} // namespace

std::optional<std::size_t> gzipHeaderLength(std::span<const unsigned char> bytes)
{
    if (bytes.size() < 11 || bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != 8)
        return std::nullopt;
    const unsigned char flags = bytes[3];
    std::size_t end = 10;
    if (flags & FlagExtra) {
        if (bytes.size() < 12)
            return std::nullopt;
        // The two-byte little-endian length of the extra field follows the fixed ten bytes. For
        // length bytes 0x05 and 0x01 the end is 12 + 5 + 256 = 273. That end may lie past the
        // data; the final length check refuses it.
        end = 12 + static_cast<std::size_t>(bytes[10]) + 256 * static_cast<std::size_t>(bytes[11]);
    }
    if (flags & FlagName)
        end = skipZeroTerminated(bytes, end);
    if (flags & FlagComment)
        end = skipZeroTerminated(bytes, end);
    if (flags & FlagHeaderCrc)
        end += 2;
    // This check also catches the size + 1 that skipZeroTerminated returns when a name or comment
    // has no terminator.
    if (end > bytes.size())
        return std::nullopt;
    return end;
}

namespace {

void inflateRawBlocks(std::span<const unsigned char> deflateData, const std::function<void(std::string &&)> &onBlock)
{
    InflateStream inflater;
    // Negative window bits: raw DEFLATE, no zlib or gzip wrapper of its own.
    if (inflateInit2(&inflater.stream, -MAX_WBITS) != Z_OK)
        throw FuzzworkError::badGzip();
    inflater.started = true;

    const auto window = std::make_unique<unsigned char[]>(InflateWindowBytes);
    std::string pending;
    // zlib counts input in 32-bit units; feed larger inputs in slices.
    std::size_t offset = 0;
    // Each refill points zlib at the next slice of at most 2^30 bytes and moves `offset` past it.
    // So `offset` counts the input already handed to zlib, not the input zlib has consumed.
    const auto refill = [&] {
        const std::size_t slice = std::min<std::size_t>(deflateData.size() - offset, 1u << 30);
        inflater.stream.next_in = const_cast<Bytef *>(deflateData.data() + offset);
        inflater.stream.avail_in = static_cast<uInt>(slice);
        offset += slice;
    };
    refill();

    for (;;) {
        if (inflater.stream.avail_in == 0 && offset < deflateData.size())
            refill();
        inflater.stream.next_out = window.get();
        inflater.stream.avail_out = static_cast<uInt>(InflateWindowBytes);
        const uInt inputBefore = inflater.stream.avail_in;
        const int result = inflate(&inflater.stream, Z_NO_FLUSH);
        const std::size_t produced = InflateWindowBytes - inflater.stream.avail_out;
        if (result != Z_OK && result != Z_STREAM_END)
            throw FuzzworkError::badGzip(); // Z_BUF_ERROR here means truncated data
        if (produced > 0) {
            const auto *bytes = reinterpret_cast<const char *>(window.get());
            const void *lastFeed = memrchr(bytes, '\n', produced);
            if (!lastFeed) {
                pending.append(bytes, produced);
            } else {
                // Hand on everything up to the last line feed; keep the rest.
                const std::size_t whole = static_cast<std::size_t>(static_cast<const char *>(lastFeed) - bytes) + 1;
                // The partial line carried over goes first, so a line split across windows comes
                // out whole. With "ab" pending and a window of "c\nde", this hands on "abc\n" and
                // keeps "de".
                std::string block = std::move(pending);
                block.append(bytes, whole);
                pending.assign(bytes + whole, produced - whole);
                onBlock(std::move(block));
            }
        }
        if (result == Z_STREAM_END)
            break;
        const bool noInputLeft = inflater.stream.avail_in == 0 && offset >= deflateData.size();
        // A call that wrote nothing and also had no input left, or consumed none of what it had,
        // cannot make progress. Throwing here keeps the loop from spinning forever.
        if (produced == 0 && (noInputLeft || inflater.stream.avail_in == inputBefore))
            throw FuzzworkError::badGzip();
    }
    if (!pending.empty())
        onBlock(std::move(pending));
}

} // namespace

void forEachLine(std::string_view text, const std::function<void(std::string_view)> &onLine)
{
    std::size_t start = 0;
    // Consecutive line feeds give end == start, so the empty line is skipped: "a\n\nb" passes "a"
    // and then "b".
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        if (end > start)
            onLine(text.substr(start, end - start));
        start = end + 1;
    }
}

void inflateRawLines(std::span<const unsigned char> deflateData, const std::function<void(std::string_view)> &onLine)
{
    inflateRawBlocks(deflateData, [&](std::string &&block) { forEachLine(block, onLine); });
}

void inflateGzipBlocks(std::span<const unsigned char> gzipFile, const std::function<void(std::string &&)> &onBlock)
{
    const auto header = gzipHeaderLength(gzipFile);
    if (!header)
        throw FuzzworkError::badGzip();
    inflateRawBlocks(gzipFile.subspan(*header), onBlock);
}

void inflateGzipLines(std::span<const unsigned char> gzipFile, const std::function<void(std::string_view)> &onLine)
{
    const auto header = gzipHeaderLength(gzipFile);
    if (!header)
        throw FuzzworkError::badGzip();
    inflateRawLines(gzipFile.subspan(*header), onLine);
}

} // namespace staticdata
