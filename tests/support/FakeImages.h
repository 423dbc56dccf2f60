#pragma once

#include <chrono>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include "support/FakeServer.h"

namespace storage {
class TypeIconCache;
}

namespace testsupport {

// A square PNG of one opaque colour, as the image server sends its pictures.
[[nodiscard]] QByteArray pngBytes(const QColor &colour, int side = 64);

// A 200 answer carrying a picture, typed as the image server types it.
[[nodiscard]] FakeResponse pngResponse(const QColor &colour);

// "/types/<id>/<variant>"; the cache asks with the query "size=64".
[[nodiscard]] QString typeImagePath(qint64 typeID, const QString &variant);

// Routes GET /types/<id>/<variant>?size=64 (a request without that query is not served).
void serveTypeImage(FakeServer &server, qint64 typeID, const QString &variant, FakeResponse response);

// True when some pixel of `image` is exactly `colour`: a picture of that one colour
// has been drawn into it (the edges of a circle blend, its middle does not).
[[nodiscard]] bool showsColour(const QImage &image, const QColor &colour);

// Points the image host setting at the server (or at any base address).
void useImageHost(const QUrl &baseUrl);

// Runs the event loop until no load of the cache is running, with no deadline of its
// own (see waitUntil); always true. A view whose picture just arrived has re-rendered
// by then: its re-run was queued when the load ended, before this wait noticed.
bool waitUntilIdle(const storage::TypeIconCache &cache);

} // namespace testsupport
