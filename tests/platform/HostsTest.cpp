/*
 * Tests how hostBaseUrl and hostUrl derive a host's origin from the settings value stored under
 * hostSettingKey. Empty or rejected values fall back to the default origin, a bare host name gets
 * https, any path is dropped, and plain http is allowed only for loopback hosts. The second test
 * shows that each look-up reads the value written last, whichever settings object wrote it.
 */
#include "platform/Hosts.h"
#include "platform/Settings.h"

#include <functional>

#include <QSettings>

#include <gtest/gtest.h>

TEST(Hosts, SettingChoosesTheOriginAndOnlyLoopbackMayUsePlainHttp)
{
    // A non-loopback http origin is rejected outright and the default is used, rather than being
    // switched to https; credentials in the address are rejected the same way.
    const struct {
        const char *setting;
        const char *base;
    } cases[] = {
        {"", "https://images.evetech.net"},
        {"img.example.org", "https://img.example.org"},
        {"https://img.example.org/some/path", "https://img.example.org"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9", "http://localhost:9"},
        {"http://img.example.org", "https://images.evetech.net"},
        {"ftp://127.0.0.1", "https://images.evetech.net"},
        {"https://user:pw@img.example.org", "https://images.evetech.net"},
    };
    platform::Settings settings;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        settings.setValue(platform::hostSettingKey(platform::Host::Images), QString::fromLatin1(c.setting));
        EXPECT_EQ(platform::hostBaseUrl(platform::Host::Images).toString(), QString::fromLatin1(c.base));
    }
    // Removing the key restores the default before checking that hostUrl joins the path and query
    // onto it.
    settings.remove(platform::hostSettingKey(platform::Host::Images));
    EXPECT_EQ(platform::hostUrl(platform::Host::Images, QStringLiteral("/types/34/icon"), QStringLiteral("size=64")),
              QUrl(QStringLiteral("https://images.evetech.net/types/34/icon?size=64")));
}

// Tests and tools point hosts at the fake services while the process runs, through
// the settings type or a plain settings store: each look-up reads what was written
// last, however it was written.
TEST(Hosts, EachLookUpReadsTheHostWrittenLastThroughAnyStore)
{
    const QString key = platform::hostSettingKey(platform::Host::Api);
    // The steps run in order and build on each other's state: "the same text again" writes nothing
    // and expects the value the step before it wrote.
    const struct {
        const char *why;
        std::function<void()> write;
        const char *base;
    } steps[] = {
        {"nothing set", [&] { platform::Settings().remove(key); }, "https://esi.evetech.net"},
        {"through the settings type", [&] { platform::Settings().setValue(key, QStringLiteral("http://127.0.0.1:4001")); },
         "http://127.0.0.1:4001"},
        {"through a plain store",
         [&] { QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).setValue(key, QStringLiteral("http://127.0.0.1:4002")); },
         "http://127.0.0.1:4002"},
        {"the same text again", [] {}, "http://127.0.0.1:4002"},
        {"a store cleared whole", [] { QSettings(QStringLiteral("Quillmere"), QStringLiteral("Quillmere")).clear(); },
         "https://esi.evetech.net"},
        {"written and kept open",
         [&] {
             // Static, so this store is never destroyed during the test; the look-up must still
             // see a value written through a store that stays open.
             static QSettings open(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"));
             open.setValue(key, QStringLiteral("api.example.org"));
         },
         "https://api.example.org"},
        {"removed through the settings type", [&] { platform::Settings().remove(key); }, "https://esi.evetech.net"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.why);
        step.write();
        EXPECT_EQ(platform::hostBaseUrl(platform::Host::Api).toString(), QString::fromLatin1(step.base));
        // hostUrl must join the path onto the same base that hostBaseUrl gives at every step.
        EXPECT_EQ(platform::hostUrl(platform::Host::Api, QStringLiteral("/latest/status/")).toString(),
                  QString::fromLatin1(step.base) + QStringLiteral("/latest/status/"));
    }
}
