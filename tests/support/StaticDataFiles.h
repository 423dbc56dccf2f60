#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "support/FakeServer.h"

namespace testsupport {

// One entry of a ZIP archive written for tests: a regular file, a folder (a name
// ending in "/") or a symbolic link whose content is its target.
struct ZipEntry
{
    std::string name;
    std::string content;
    bool symlink = false;
};

// Writes a ZIP file with libzip. `level` 0 stores entries uncompressed, so a test
// can find an entry's bytes in the file and damage them.
bool writeZip(const QString &path, const std::vector<ZipEntry> &entries, int level = 6);

// Raw DEFLATE data of `text` (no zlib or gzip wrapper).
[[nodiscard]] QByteArray deflateRaw(const QByteArray &text, int level = 6);

// A gzip file of `text`: the 10-byte header with `flags`, the fields those flags
// announce (extra field, "name", "comment", header CRC), the raw DEFLATE data and
// the CRC-32 and length trailer.
[[nodiscard]] QByteArray gzipBytes(const QByteArray &text, unsigned char flags = 0, int level = 6);

// The price aggregate as its host serves it: the gzip file with the "ETag" and
// "Last-Modified" headers when they are given. HEAD requests answer from the same
// route with the headers and no body.
[[nodiscard]] FakeResponse priceAggregateResponse(QByteArray gzip, QByteArray etag = {}, QByteArray lastModified = {});

} // namespace testsupport
