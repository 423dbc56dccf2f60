#include "platform/Hosts.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

TEST(Hosts, SettingChoosesTheOriginAndOnlyLoopbackMayUsePlainHttp)
{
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
    settings.remove(platform::hostSettingKey(platform::Host::Images));
    EXPECT_EQ(platform::hostUrl(platform::Host::Images, QStringLiteral("/types/34/icon"), QStringLiteral("size=64")),
              QUrl(QStringLiteral("https://images.evetech.net/types/34/icon?size=64")));
}
