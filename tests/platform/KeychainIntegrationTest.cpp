#include "platform/SecretServiceKeychain.h"

#include <algorithm>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "esi/TokenStore.h"
#include "support/WaitUntil.h"

// glib names struct members "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

bool sessionBusHasOwner(const char *name)
{
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariant *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    } else {
        g_clear_error(&error);
    }
    g_object_unref(bus);
    return owned;
}

// Reuses the bus's Secret Service when there is one; otherwise starts a private,
// unlocked gnome-keyring on this bus (scripts/test gives the suite its own
// dbus-run-session, so nothing of the user's is touched). Only this test starts one,
// so parallel test processes never race to own the name.
bool ensureSecretService(QString &why)
{
    if (sessionBusHasOwner("org.freedesktop.secrets"))
        return true;
    // The daemon outlives this process (and its temporary XDG folders), so its keyring
    // files go to a folder of this bus that later test processes on the bus reuse.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QString folder = QDir::temp().filePath(
        QStringLiteral("quillmere-test-keyring-%1")
            .arg(QString::fromLatin1(QCryptographicHash::hash(bus, QCryptographicHash::Sha256).toHex().left(16))));
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        why = QStringLiteral("cannot create ") + folder;
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder);
    QProcess daemon;
    daemon.setProcessEnvironment(environment);
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    // No time limits: on a busy machine a start takes what it takes, and one that never
    // ends is ended by the test runner's timeout.
    if (!daemon.waitForStarted(-1)) {
        why = QStringLiteral("gnome-keyring-daemon cannot be started");
        return false;
    }
    daemon.write("throwaway-test-password");
    daemon.closeWriteChannel();
    // It forks into the background, and the parent exits once the daemon runs.
    daemon.waitForFinished(-1);
    if (daemon.exitStatus() != QProcess::NormalExit || daemon.exitCode() != 0) {
        why = QStringLiteral("gnome-keyring-daemon failed: ") + QString::fromLocal8Bit(daemon.readAllStandardError());
        return false;
    }
    return testsupport::waitUntil([] { return sessionBusHasOwner("org.freedesktop.secrets"); });
}

esi::EVEToken tokenFor(qint64 id)
{
    esi::EVEToken token;
    token.characterID = id;
    token.characterName = QStringLiteral("Pilot %1").arg(id);
    token.accessToken = QStringLiteral("a.b.c");
    token.refreshToken = QStringLiteral("refresh+token/=");
    token.expiresAt = QDateTime::fromMSecsSinceEpoch(1765500000123, Qt::UTC);
    token.scopes = {QStringLiteral("publicData")};
    return token;
}

} // namespace

TEST(KeychainIntegration, SecretServiceKeepsOneItemPerAccountAndListsTheService)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session (run inside dbus-run-session)";
    QString why;
    ASSERT_TRUE(ensureSecretService(why)) << why.toStdString();

    // A service name of this process alone, so reruns and a shared keyring never collide.
    const QString service = QStringLiteral("org.quillmere.test.%1").arg(QCoreApplication::applicationPid());
    platform::SecretServiceKeychain keychain;
    std::vector<platform::KeychainItem> items;
    ASSERT_TRUE(keychain.loadAll(service, items).ok());
    EXPECT_TRUE(items.empty());

    QByteArray data;
    EXPECT_EQ(keychain.load(service, QStringLiteral("1"), data).code, platform::KeychainStatus::Code::ItemNotFound);

    const auto first = keychain.save(service, QStringLiteral("1"), "first");
    ASSERT_TRUE(first.ok()) << first.reason.toStdString();
    ASSERT_TRUE(keychain.save(service, QStringLiteral("2"), "second").ok());
    ASSERT_TRUE(keychain.save(service, QStringLiteral("1"), "first, updated").ok());
    ASSERT_TRUE(keychain.save(QStringLiteral("org.quillmere.other"), QStringLiteral("1"), "elsewhere").ok());

    ASSERT_TRUE(keychain.load(service, QStringLiteral("1"), data).ok());
    EXPECT_EQ(data, QByteArray("first, updated"));

    ASSERT_TRUE(keychain.loadAll(service, items).ok());
    std::vector<std::pair<QString, QByteArray>> found;
    for (const auto &item : items) {
        found.emplace_back(item.account, item.data);
        EXPECT_GT(item.created, 0) << "the keyring tells when each item was made";
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<QString, QByteArray>>{{"1", "first, updated"}, {"2", "second"}}))
        << "an update replaces the item instead of adding another";

    EXPECT_TRUE(keychain.remove(service, QStringLiteral("1")).ok());
    EXPECT_TRUE(keychain.remove(service, QStringLiteral("1")).ok()) << "removing a missing item is no error";
    EXPECT_EQ(keychain.load(service, QStringLiteral("1"), data).code, platform::KeychainStatus::Code::ItemNotFound);

    // The token store over the real keyring: what one run saves, the next lists.
    {
        esi::TokenStore store(keychain, service);
        store.save(tokenFor(90000001));
    }
    esi::TokenStore nextRun(keychain, service);
    const auto tokens = nextRun.loadAll();
    ASSERT_EQ(tokens.size(), 1u) << "the junk item \"second\" is skipped";
    EXPECT_EQ(tokens.front(), tokenFor(90000001));

    for (const QString &account : {QStringLiteral("2"), QStringLiteral("90000001")})
        keychain.remove(service, account);
    keychain.remove(QStringLiteral("org.quillmere.other"), QStringLiteral("1"));
    ASSERT_TRUE(keychain.loadAll(service, items).ok());
    EXPECT_TRUE(items.empty());
}
