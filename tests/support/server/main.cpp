// quillmere-fake-services: the fake game services as a program, for manual runs,
// screenshots and benchmarks against local fixtures instead of the real servers.
//
//   quillmere-fake-services [--port N] [--root <folder>] [--universe C[:tiny]] [--latency MS]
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

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <pthread.h>

#include <QString>
#include <QStringList>

#include "support/FakeServer.h"
#include "support/FakeUniverse.h"
#include "support/RouteFolder.h"

namespace {

int usage()
{
    std::fputs("usage: quillmere-fake-services [--port N] [--root <folder>] [--universe C[:tiny]] [--latency MS]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 0;
    QString root;
    int characters = 0;
    bool tiny = false;
    int latency = 0;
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
        } else {
            return usage();
        }
    }
    if (root.isEmpty() && characters == 0)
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
