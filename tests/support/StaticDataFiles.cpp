/*
 * Builds compressed inputs for tests: zip archives written through libzip with Unix modes on each
 * entry, raw deflate streams, gzip files whose header and optional fields are built by hand, and a
 * fake HTTP response carrying gzip bytes.
 */
#include "support/StaticDataFiles.h"

#include <cstring>

#include <sys/stat.h>

#include <zip.h>
#include <zlib.h>

namespace testsupport {

bool writeZip(const QString &path, const std::vector<ZipEntry> &entries, int level)
{
    int error = 0;
    const QByteArray file = path.toLocal8Bit();
    zip_t *archive = zip_open(file.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    bool ok = true;
    for (const ZipEntry &entry : entries) {
        zip_int64_t index = -1;
        // A trailing slash makes a directory entry unless the entry is a symlink, whose content is
        // stored as file data.
        if (!entry.name.empty() && entry.name.back() == '/' && !entry.symlink) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // libzip copies nothing until zip_close, so the entry's bytes must live
            // until then; the entries vector outlives this function's archive.
            zip_source_t *source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) : -1;
            // On failure the source stays the caller's to free; on success the archive owns it.
            if (index < 0 && source)
                zip_source_free(source);
            if (index >= 0) {
                // Level 0 stores the entry uncompressed; any other value is passed to deflate as
                // its level.
                if (level == 0)
                    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
                else
                    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                             static_cast<zip_uint32_t>(level));
            }
        }
        if (index < 0) {
            ok = false;
            break;
        }
        const mode_t mode = entry.symlink ? (S_IFLNK | 0777) : (entry.name.back() == '/' ? (S_IFDIR | 0755) : (S_IFREG | 0644));
        // The Unix mode goes in the high 16 bits of the external attributes, e.g. a regular file
        // becomes 0100644 << 16.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(mode) << 16);
    }
    if (!ok) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

QByteArray deflateRaw(const QByteArray &text, int level)
{
    z_stream stream{};
    // Negative window bits select raw deflate with no zlib header or checksum, as gzip and zip
    // expect.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound sizes the buffer so one Z_FINISH call completes the stream; the result is then
    // trimmed to total_out.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray gzipBytes(const QByteArray &text, unsigned char flags, int level)
{
    QByteArray out;
    out.append(char(0x1F)).append(char(0x8B)).append(char(8)).append(char(flags));
    out.append(QByteArray(4, '\0')).append(char(0)).append(char(3));
    // Flag bits handled: 4 adds a length-prefixed extra field, 8 a name, 16 a comment, each in
    // this order, and 2 a header CRC.
    if (flags & 4) {
        const QByteArray extra("XYZ");
        out.append(char(extra.size() & 0xFF)).append(char(extra.size() >> 8)).append(extra);
    }
    if (flags & 8)
        out.append("name").append('\0');
    if (flags & 16)
        out.append("comment").append('\0');
    if (flags & 2) {
        // The header CRC is the low two bytes of the CRC-32 over every header byte written so far.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(out.constData()), static_cast<uInt>(out.size()));
        out.append(char(crc & 0xFF)).append(char((crc >> 8) & 0xFF));
    }
    out.append(deflateRaw(text, level));
    // Trailer: CRC-32 of the uncompressed text, then its length, both little-endian.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(text.constData()), static_cast<uInt>(text.size()));
    const auto size = static_cast<quint32>(text.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((crc >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i)
        out.append(char((size >> (8 * i)) & 0xFF));
    return out;
}

FakeResponse priceAggregateResponse(QByteArray gzip, QByteArray etag, QByteArray lastModified)
{
    FakeResponse response;
    response.body = std::move(gzip);
    response.headers.emplaceBack("Content-Type", "application/x-gzip");
    // Empty values leave that header out.
    if (!etag.isEmpty())
        response.headers.emplaceBack("ETag", std::move(etag));
    if (!lastModified.isEmpty())
        response.headers.emplaceBack("Last-Modified", std::move(lastModified));
    return response;
}

} // namespace testsupport
