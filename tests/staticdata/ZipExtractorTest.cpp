/*
 * Tests for the ZIP extraction behind the static data import: the pure checks on entry names and
 * link targets, and extractZipArchive run on archives that the support code writes into a
 * temporary folder. Extraction reports each refusal by throwing ZipExtractionError, and the
 * fixture turns that into its reason text, so every case compares one string, which is empty on
 * success. The cases cover names and links that would reach outside the target folder, links
 * chained through other links, files written through links, damaged or non-ZIP files, and the
 * limits on entry count and total size.
 */
#include "staticdata/ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/StaticDataFiles.h"

using staticdata::ZipExtractionError;

// Lets gtest print QString values in failure messages as quoted UTF-8 text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
using testsupport::ZipEntry;

namespace {

// Each test writes archive.zip and extracts into sde-extract, both inside one temporary folder, so
// a file that escaped the target one level up would appear beside them in m_dir.
class ZipExtraction : public ::testing::Test
{
protected:
    QString zipPath() const { return m_dir.filePath(QStringLiteral("archive.zip")); }
    QString target() const { return m_dir.filePath(QStringLiteral("sde-extract")); }
    // ASSERT in SetUp stops the test before any extraction when the target folder cannot be made.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(target())); }

    // The extraction error, or an empty text when it succeeded.
    QString extract(const std::vector<ZipEntry> &entries, const staticdata::ZipExtractionLimits &limits = {})
    {
        // Writing the archive is checked with EXPECT so the helper can still return a value;
        // extraction then runs on whatever file is there.
        EXPECT_TRUE(testsupport::writeZip(zipPath(), entries));
        return extractFile(limits);
    }
    // Extracts the current archive file without rewriting it, so tests that damage the file by
    // hand can call it directly.
    QString extractFile(const staticdata::ZipExtractionLimits &limits = {})
    {
        // Only ZipExtractionError is turned into text; any other exception leaves the test.
        try {
            staticdata::extractZipArchive(zipPath(), target(), limits);
            return {};
        } catch (const ZipExtractionError &error) {
            return error.reason();
        }
    }
    [[nodiscard]] QString readTarget(const QString &name) const
    {
        QFile file(QDir(target()).filePath(name));
        // An unreadable or absent file yields "<missing>", so a failed comparison shows a visible
        // value instead of an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }

    QTemporaryDir m_dir;
};


// safeEntryComponents splits a name on "/" and returns its components, or nullopt for an empty or
// absolute name or one holding a ".." component, a backslash, a drive letter or a NUL byte. "."
// and empty components vanish, and a folder entry's trailing slash leaves just the folder name.
TEST(ZipEntryNames, SafeAndUnsafeNames)
{
    using Components = std::vector<std::string>;
    const struct {
        const char *why;
        std::string name;
        std::optional<Components> components;
    } cases[] = {
        {"a plain file", "types.jsonl", Components{"types.jsonl"}},
        {"a nested file", "fsd/planetSchematics.jsonl", Components{"fsd", "planetSchematics.jsonl"}},
        {"dot and empty components are dropped", "a//./b", Components{"a", "b"}},
        {"a folder entry", "planet/", Components{"planet"}},
        {"dots inside a name are fine", "a..b/..c", Components{"a..b", "..c"}},
        {"absolute", "/etc/passwd", std::nullopt},
        {"parent component first", "../evil", std::nullopt},
        {"parent component inside", "a/../../evil", std::nullopt},
        {"parent component last", "a/..", std::nullopt},
        {"backslash", "a\\b", std::nullopt},
        {"drive letter", "C:evil", std::nullopt},
        {"drive letter with slash", "c:/evil", std::nullopt},
        {"NUL", std::string("a\0b", 3), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(staticdata::safeEntryComponents(c.name), c.components);
    }
}

// symlinkTargetStaysInside walks the target from the link's folder and fails once the path rises
// above the extraction root, even if it comes back down later. From {"a", "link"}, "../b" reaches
// the root and passes while "../../b" does not; from {"link"}, "../x/../y" fails at its first
// step.
TEST(ZipEntryNames, SymlinkTargets)
{
    const struct {
        const char *why;
        std::vector<std::string> link;
        std::string target;
        bool inside;
    } cases[] = {
        {"sibling", {"a", "link"}, "b", true},
        {"up to the root folder", {"a", "link"}, "../b", true},
        {"up past the root folder", {"a", "link"}, "../../b", false},
        {"from the root folder", {"link"}, "../b", false},
        {"down and up again", {"link"}, "x/../y", true},
        {"absolute", {"link"}, "/etc/passwd", false},
        {"escapes in the middle", {"link"}, "../x/../y", false},
        {"backslash", {"link"}, "..\\..\\x", false},
        {"empty", {"link"}, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(staticdata::symlinkTargetStaysInside(c.link, c.target), c.inside);
    }
}

// A link entry carries a third field set to true, and its contents are the target. "fsd/alias"
// points at "../groups.jsonl", which resolves into the root, so reading through it gives that
// file's contents; "deep/er" is created although no entry names it.
TEST_F(ZipExtraction, ExtractsFilesFoldersAndInsideLinks)
{
    EXPECT_EQ(extract({{"groups.jsonl", "{\"_key\":1}\n"},
                       {"fsd/", ""},
                       {"fsd/planetSchematics.jsonl", "x"},
                       {"deep/er/file.txt", "nested"},
                       {"fsd/alias", "../groups.jsonl", true}}),
              QString());
    EXPECT_EQ(readTarget(QStringLiteral("groups.jsonl")), QStringLiteral("{\"_key\":1}\n"));
    EXPECT_EQ(readTarget(QStringLiteral("fsd/planetSchematics.jsonl")), QStringLiteral("x"));
    EXPECT_EQ(readTarget(QStringLiteral("deep/er/file.txt")), QStringLiteral("nested"));
    EXPECT_TRUE(QFileInfo(QDir(target()).filePath(QStringLiteral("fsd/alias"))).isSymLink());
    EXPECT_EQ(readTarget(QStringLiteral("fsd/alias")), QStringLiteral("{\"_key\":1}\n"));
}

// All four names give the same reason, and no escaped.txt appears one level above the target.
TEST_F(ZipExtraction, RefusesZipSlipNames)
{
    for (const std::string name : {"../escaped.txt", "a/../../escaped.txt", "/tmp/escaped.txt", "a\\..\\escaped.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(extract({{name, "boom"}}), QStringLiteral("an entry has an unsafe name"));
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("escaped.txt"))));
}

// A single escaping link fails the whole archive, although "ok.txt" before it is fine, and no
// "evil" link is left behind.
TEST_F(ZipExtraction, RefusesEscapingSymlinksAndCreatesNoLink)
{
    for (const std::string link : {"/etc", "..", "../..", "a/../../x"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(extract({{"ok.txt", "fine"}, {"evil", link, true}}),
                  QStringLiteral("a symbolic link points outside the folder"));
        EXPECT_FALSE(QFileInfo(QDir(target()).filePath(QStringLiteral("evil"))).isSymLink());
    }
}

// symlinkTargetPassesThroughLink walks the target from the link's folder and is true when a path
// from `links` is used as a folder, with more components after it, or when the walk climbs above
// the root. A target that ends at a link is allowed, and since "." and empty components are
// skipped, "./l/./" ends at l.
TEST(ZipEntryNames, SymlinkTargetsThroughOtherLinks)
{
    // The archive's declared links, each given as path components; {"d", "k"} is a link inside
    // folder d.
    const std::set<std::vector<std::string>> links{{"l"}, {"m"}, {"d", "k"}};
    const struct {
        const char *why;
        std::vector<std::string> link;
        const char *target;
        bool through;
    } cases[] = {
        {"a link to a link", {"m"}, "l", false},
        {"through a link and up", {"m"}, "l/..", true},
        {"through a link and down", {"x"}, "l/file", true},
        {"through a link after a detour", {"d", "x"}, "../d/k/..", true},
        {"a folder that only shares a link's name", {"d", "x"}, "m2/../y", false},
        {"dots and slashes are no components", {"x"}, "./l/./", false},
        {"up past the root folder", {"x"}, "../y", true},
        {"plain folders", {"d", "x"}, "../e/f", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(staticdata::symlinkTargetPassesThroughLink(c.link, c.target, links), c.through);
    }
}

TEST_F(ZipExtraction, RefusesLinkChainsThatClimbOutOfTheFolder)
{
    // Each target passes the text check alone; together "m" names the folder above.
    EXPECT_EQ(extract({{"ok.txt", "fine"}, {"l", ".", true}, {"m", "l/..", true}}),
              QStringLiteral("a symbolic link points through another link"));
    // The refusal comes before any link exists, so neither l nor m is created.
    for (const char *name : {"l", "m"})
        EXPECT_FALSE(QFileInfo(QDir(target()).filePath(QLatin1String(name))).isSymLink()) << name;
}

TEST_F(ZipExtraction, NamesAFileStandingWhereAFolderMustBe)
{
    // "a" is written as a file, and "a/b.txt" then needs a folder of that name; extraction stops
    // with this reason and the file keeps its contents.
    EXPECT_EQ(extract({{"a", "a file"}, {"a/b.txt", "data"}}), QStringLiteral("a file stands where a folder must be"));
    EXPECT_EQ(readTarget(QStringLiteral("a")), QStringLiteral("a file"));
}

TEST_F(ZipExtraction, NeverWritesThroughALink)
{
    // A link that stays inside, and a later file whose path runs through it. Links
    // are made last, so the file lands in a real folder and the link then fails.
    EXPECT_TRUE(extract({{"dir", "real", true}, {"real/", ""}, {"dir/file.txt", "data"}})
                    .startsWith(QStringLiteral("a link cannot be created")));
    EXPECT_EQ(readTarget(QStringLiteral("dir/file.txt")), QStringLiteral("data"));
    // "dir" became a real folder when the file was written, so the link of that name could not
    // replace it.
    EXPECT_FALSE(QFileInfo(QDir(target()).filePath(QStringLiteral("dir"))).isSymLink());

    // A link already in the folder (planted outside the archive) is not followed.
    QTemporaryDir outside;
    const QString planted = QDir(target()).filePath(QStringLiteral("planted"));
    ASSERT_TRUE(QFile::link(outside.path(), planted));
    // The planted link would serve as the folder of the entry.
    EXPECT_EQ(extract({{"planted/file.txt", "data"}}), QStringLiteral("an entry would be written through a link"));
    ASSERT_TRUE(QFile::link(QDir(outside.path()).filePath(QStringLiteral("victim")),
                            QDir(target()).filePath(QStringLiteral("victim"))));
    // Here the planted link is the entry's own path.
    EXPECT_EQ(extract({{"victim", "data"}}), QStringLiteral("an entry would be written through a link"));
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

TEST_F(ZipExtraction, RefusesDamagedArchives)
{
    // A run of identical bytes can be found in the written file; changing one byte in its middle
    // to 'R' leaves the headers intact and only the CRC check fails.
    const std::string payload(5000, 'Q');
    ASSERT_TRUE(testsupport::writeZip(zipPath(), {{"types.jsonl", payload}}, 0));
    QFile file(zipPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(QByteArray(100, 'Q'));
    ASSERT_GE(at, 0);
    bytes[at + 50] = 'R';
    ASSERT_TRUE(file.seek(0));
    file.write(bytes);
    file.close();
    EXPECT_EQ(extractFile(), QStringLiteral("an entry failed its CRC check"));

    QFile garbage(zipPath());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("<html>503 Service Unavailable</html>");
    garbage.close();
    // Only the prefix is compared, as the reason goes on after it.
    EXPECT_TRUE(extractFile().startsWith(QStringLiteral("it is not a readable ZIP archive")));

    ASSERT_TRUE(testsupport::writeZip(zipPath(), {{"types.jsonl", payload}}, 0));
    // The archive is cut to 3000 bytes; any reason at all is accepted.
    ASSERT_TRUE(QFile::resize(zipPath(), 3000));
    EXPECT_FALSE(extractFile().isEmpty());
}

TEST_F(ZipExtraction, CapsEntryCountAndTotalSize)
{
    staticdata::ZipExtractionLimits limits;
    limits.maxEntries = 2;
    // Three entries exceed maxEntries 2, and the limit appears in the reason text.
    EXPECT_EQ(extract({{"a", "1"}, {"b", "2"}, {"c", "3"}}, limits), QStringLiteral("it has more than 2 entries"));

    // Resetting to the default limits means only maxTotalBytes applies: two 6-byte entries total
    // 12 bytes, above 10.
    limits = {};
    limits.maxTotalBytes = 10;
    EXPECT_EQ(extract({{"a", "123456"}, {"b", "123456"}}, limits), QStringLiteral("its contents exceed the size limit"));
}

} // namespace
