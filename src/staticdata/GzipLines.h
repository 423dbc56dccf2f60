#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace staticdata {

// Length of the gzip member header at the start of `bytes` (RFC 1952: magic
// 1F 8B, method 8, then the optional extra field, name, comment and header CRC
// the flags announce), or empty when there is no complete header of that form.
// Reserved flag bits are not examined and the header CRC is not verified.
[[nodiscard]] std::optional<std::size_t> gzipHeaderLength(std::span<const unsigned char> bytes);

// The decoded output is produced in windows of this size, so the whole decoded
// text is never held in memory at once.
inline constexpr std::size_t InflateWindowBytes = 262144;

// Inflates raw DEFLATE data (the bytes after a gzip header; the gzip trailer after
// the stream's end is ignored) and passes each line, without its line feed, to
// `onLine`. Empty lines are skipped; a last line without a line feed is passed too.
// Throws FuzzworkError::badGzip for corrupt data and for data that ends before the
// stream does (zlib then makes no progress with no input left, which a plain
// "repeat until the end" loop would never leave). An exception from `onLine` is
// passed on.
void inflateRawLines(std::span<const unsigned char> deflateData, const std::function<void(std::string_view)> &onLine);

// Both steps over a whole gzip file held in memory.
void inflateGzipLines(std::span<const unsigned char> gzipFile, const std::function<void(std::string_view)> &onLine);

// The same decoding, handed on in blocks of whole lines rather than line by line,
// so that another thread can cut and use them: every block ends with a line feed
// except a last one, which holds the text after the final line feed. A block is
// at most one output window plus the partial line carried over from the previous.
void inflateGzipBlocks(std::span<const unsigned char> gzipFile, const std::function<void(std::string &&)> &onBlock);

// The non-empty lines of a block (or of any text), without their line feeds; a
// last line without a line feed is passed too.
void forEachLine(std::string_view text, const std::function<void(std::string_view)> &onLine);

} // namespace staticdata
