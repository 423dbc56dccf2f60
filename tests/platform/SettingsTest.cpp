/*
 * Checks two platform pieces: Settings returns a value from a typed getter only when the stored
 * value is of that kind or is a text that reads wholly as it, and appDataDir names a folder ending
 * in Quillmere whose permissions the owner can read and nobody else.
 */
#include "platform/AppPaths.h"
#include "platform/Settings.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(Settings, ReadsOnlyValuesOfTheExactKind)
{
    platform::Settings settings;
    settings.setValue(QStringLiteral("count"), QStringLiteral("12"));
    settings.setValue(QStringLiteral("junk"), QStringLiteral("12abc"));
    settings.setValue(QStringLiteral("flag"), QStringLiteral("true"));
    settings.setValue(QStringLiteral("yes"), QStringLiteral("yes"));
    settings.setValue(QStringLiteral("ratio"), 2.5);

    EXPECT_EQ(settings.integer(QStringLiteral("count")), 12);
    // "12abc" gives no integer rather than the 12 its start would read as; the second argument is
    // the fallback returned in that case.
    EXPECT_EQ(settings.integer(QStringLiteral("junk")), std::nullopt);
    EXPECT_EQ(settings.integer(QStringLiteral("junk"), 60), 60);
    // A stored real 2.5 is not rounded into an integer, and of the two boolean texts "true" reads
    // but "yes" does not.
    EXPECT_EQ(settings.integer(QStringLiteral("ratio")), std::nullopt);
    EXPECT_EQ(settings.boolean(QStringLiteral("flag")), true);
    EXPECT_EQ(settings.boolean(QStringLiteral("yes")), std::nullopt);
    EXPECT_EQ(settings.real(QStringLiteral("ratio")), 2.5);
    EXPECT_EQ(settings.text(QStringLiteral("missing")), std::nullopt);
    settings.remove(QStringLiteral("count"));
    EXPECT_FALSE(settings.contains(QStringLiteral("count")));
}

TEST(AppPaths, FolderIsPrivateToTheUser)
{
    const QString dir = platform::appDataDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith(QStringLiteral("/Quillmere")));
    const auto permissions = QFileInfo(dir).permissions();
    EXPECT_TRUE(permissions & QFileDevice::ReadOwner);
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
}
