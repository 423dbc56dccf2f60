// quillmere-fake-services: the fake game services as a program, for manual runs,
// screenshots and benchmarks against local fixtures instead of the real servers.
//
//   quillmere-fake-services [--port N] [--root <folder>] [--universe C[:tiny]] [--latency MS]
//                           [--static-data tiny|real]
//
// Serves on 127.0.0.1 (port 0, the default, picks a free one) the routes that
// <folder>/routes.json lists (the layout is described in support/RouteFolder.h),
// prints the address it serves on, and runs until SIGINT or SIGTERM. Requests no
// route matches get 404. To serve more, add route sets next to loadRouteFolder below.
//
// --universe serves a generated universe of C characters (support/FakeUniverse.h)
// with the default volumes, or a few records of each kind with ":tiny": every API
// route the character loaders call, the killboard under "/api" and the sign-in
// routes. Point the application's apiHost, killboardHost and loginHost settings (and
// ssoClientID, any text) at the printed address: each "Add Character" then signs in
// the next character of the universe. --latency delays every universe answer by MS
// milliseconds. With --root as well, the folder's routes take precedence.
//
// --static-data serves a generated static-data export (manifest and archive, for the
// staticDataHost setting) and a generated price aggregate (for priceHost), tiny or
// at the real files' scale.

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <pthread.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>

#include "support/FakeServer.h"
#include "support/FakeUniverse.h"
#include "support/RouteFolder.h"
#include "support/StaticDataFiles.h"
#include "support/StaticDataGenerator.h"

namespace {

int usage()
{
    std::fputs("usage: quillmere-fake-services [--port N] [--root <folder>] [--universe C[:tiny]] [--latency MS] "
               "[--static-data tiny|real]\n",
               stderr);
    return 2;
}

// The export's manifest and archive and the price aggregate, as their hosts serve them.
void serveStaticData(testsupport::FakeServer &server, testsupport::GeneratedSize size)
{
    testsupport::FakeResponse archive;
    archive.body = testsupport::sdeArchiveBytes(size);
    if (archive.body.isEmpty())
        throw std::runtime_error("could not generate the static-data archive");
    archive.headers.emplaceBack("Content-Type", "application/zip");
    server.get(QStringLiteral("/static-data/tranquility/latest.jsonl"),
               testsupport::FakeResponse::json(testsupport::sdeManifest(1)));
    server.get(QStringLiteral("/static-data/eve-online-static-data-latest-jsonl.zip"), archive);
    const auto aggregate = testsupport::priceAggregateResponse(testsupport::priceAggregateGzip(size), "\"generated-1\"",
                                                               "Wed, 10 Dec 2026 23:30:00 GMT");
    server.route("GET", QStringLiteral("/aggregatecsv.csv.gz"), aggregate);
    server.route("HEAD", QStringLiteral("/aggregatecsv.csv.gz"), aggregate);
}

} // namespace

int main(int argc, char **argv)
{
    int port = 0;
    QString root;
    int characters = 0;
    bool tiny = false;
    int latency = 0;
    QString staticData;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (i + 1 >= argc)
            return usage();
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (arg == QLatin1String("--port")) {
            bool ok = false;
            port = value.toInt(&ok);
            if (!ok || port < 0 || port > 65535)
                return usage();
        } else if (arg == QLatin1String("--root")) {
            root = value;
        } else if (arg == QLatin1String("--universe")) {
            bool ok = false;
            tiny = value.endsWith(QLatin1String(":tiny"));
            characters = (tiny ? value.chopped(5) : value).toInt(&ok);
            if (!ok || characters < 1 || characters > 900)
                return usage();
        } else if (arg == QLatin1String("--latency")) {
            bool ok = false;
            latency = value.toInt(&ok);
            if (!ok || latency < 0 || latency > 60000)
                return usage();
        } else if (arg == QLatin1String("--static-data")) {
            if (value != QLatin1String("tiny") && value != QLatin1String("real"))
                return usage();
            staticData = value;
        } else {
            return usage();
        }
    }
    if (root.isEmpty() && characters == 0 && staticData.isEmpty())
        return usage();

    // Blocked before the server starts its threads, so they inherit the mask and the
    // signals wait for sigwait below instead of killing the process mid-answer.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Declared before the server: the server stops first, so no answer outlives it.
        std::unique_ptr<testsupport::FakeUniverse> universe;
        testsupport::FakeServer server(port);
        if (characters > 0) {
            universe = std::make_unique<testsupport::FakeUniverse>(
                characters, tiny ? testsupport::UniverseSize::tiny() : testsupport::UniverseSize::defaults());
            universe->install(server, std::chrono::milliseconds(latency));
            std::printf("quillmere-fake-services: serving a universe of %d characters (%s) on %s\n", characters,
                        tiny ? "tiny" : "default sizes", qPrintable(server.baseUrl().toString()));
        }
        if (!staticData.isEmpty()) {
            serveStaticData(server, staticData == QLatin1String("real") ? testsupport::GeneratedSize::RealSize
                                                                      : testsupport::GeneratedSize::Tiny);
            std::printf("quillmere-fake-services: serving %s static data and prices on %s\n", qPrintable(staticData),
                        qPrintable(server.baseUrl().toString()));
        }
        if (!root.isEmpty()) {
            const int routes = testsupport::loadRouteFolder(server, root);
            std::printf("quillmere-fake-services: serving %d routes from %s on %s\n", routes,
                        qPrintable(root), qPrintable(server.baseUrl().toString()));
        }
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
        std::printf("quillmere-fake-services: stopped after %lld requests\n",
                    static_cast<long long>(server.requestCount()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quillmere-fake-services: %s\n", e.what());
        return 1;
    }
    return 0;
}
