#include <cstdlib>

#include <QDir>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>

#ifdef QUILLMERE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

#include "platform/Hosts.h"
#include "support/QuitCatcher.h"

#ifdef QUILLMERE_SANITIZE
// The sanitized test build stops at the first report, leaks included; the leak check
// knows only the third-party leaks named in the checked-in suppression file.
extern "C" const char *__asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0:strict_init_order=1";
}
extern "C" const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" QUILLMERE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif

// Once a test and its fixture are gone, the event loop turns once more, as the running
// application's would: work that waited for a turn (a restore pausing between
// characters, a reply's queued end) sees what it belonged to gone and ends, instead of
// staying suspended until the program exits and being reported as leaked.
class TurnAfterEachTest final : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// No test reaches the internet: a request for any host but this machine goes to a
// proxy on a closed loopback port and fails at once, without looking the name up (a
// look-up still under way at exit is reported as leaked). The fake services listen on
// this machine and are reached directly.
class ThisMachineOnly final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (platform::isLoopbackHost(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
    }
};

// Every test executable runs against throw-away settings and data folders, so no
// test can read or damage the user's real Quillmere files, and no window opens.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath(QStringLiteral("cache")).toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("Quillmere"));
    TestApplication::setApplicationName(QStringLiteral("Quillmere"));
    QNetworkProxyFactory::setApplicationProxyFactory(new ThisMachineOnly);
    // A quit that no test catches itself (a test's last window closed) must not end
    // the event loops of the tests after it. Installed first, it sees a quit last.
    const testsupport::QuitCatcher keepRunning;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TurnAfterEachTest);
    return RUN_ALL_TESTS();
}
