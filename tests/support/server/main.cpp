// quillmere-fake-services: the fake game services as a program, for manual runs,
// screenshots and benchmarks against local fixtures instead of the real servers.
//
//   quillmere-fake-services [--port N] --root <folder>
//
// Serves on 127.0.0.1 (port 0, the default, picks a free one) the routes that
// <folder>/routes.json lists (the layout is described in support/RouteFolder.h),
// prints the address it serves on, and runs until SIGINT or SIGTERM. Requests no
// route matches get 404. To serve more, add route sets next to loadRouteFolder below.

#include <csignal>
#include <cstdio>
#include <exception>
#include <pthread.h>

#include <QString>
#include <QStringList>

#include "support/FakeServer.h"
#include "support/RouteFolder.h"

namespace {

int usage()
{
    std::fputs("usage: quillmere-fake-services [--port N] --root <folder>\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 0;
    QString root;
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
        } else {
            return usage();
        }
    }
    if (root.isEmpty())
        return usage();

    // Blocked before the server starts its threads, so they inherit the mask and the
    // signals wait for sigwait below instead of killing the process mid-answer.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        testsupport::FakeServer server(port);
        const int routes = testsupport::loadRouteFolder(server, root);
        std::printf("quillmere-fake-services: serving %d routes from %s on %s\n", routes,
                    qPrintable(root), qPrintable(server.baseUrl().toString()));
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
