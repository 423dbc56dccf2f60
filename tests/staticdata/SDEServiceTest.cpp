/*
 * Tests for the static-data service, run against a fake HTTP server that serves a line-based JSON
 * manifest and a ZIP archive. A fixture gives each test a fresh server and temporary folder, and
 * it clears the stored build number before and after each test. Tests drive prepare(), the
 * download question, redownload(), cancelDownload() and destruction of the service. They then
 * check readiness, errors, progress, the stored build, the database file's identity and any
 * leftover files. Held workers, observed status changes and named pipes pause a step at a known
 * point, so a test can measure how soon a quit stops it.
 */
#include "staticdata/SDEService.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include "common/BackgroundWorkers.h"
#include "common/Observation.h"
#include "platform/Settings.h"
#include "staticdata/SDEImport.h"
#include "staticdata/ZipExtractor.h"
#include "support/FakeServer.h"
#include "support/HeldWorkers.h"
#include "support/ObservedChange.h"
#include "support/StaticDataFiles.h"
#include "support/StaticDataGenerator.h"
#include "support/WaitUntil.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace sde_service_test {

using staticdata::SDEService;
using testsupport::FakeResponse;
using namespace std::chrono_literals;


// Server paths that the service requests; tests route fake answers to them and count requests by
// them.
const QString Manifest = QString::fromLatin1(SDEService::ManifestPath);
const QString Archive = QString::fromLatin1(SDEService::ArchivePath);

// The tiny generated archive, built once for all tests.
const QByteArray &tinyArchive()
{
    // A function-local static, so it is built on the first call and then shared by every test in
    // the process; SetUp asserts that it is not empty.
    static const QByteArray bytes = testsupport::sdeArchiveBytes(testsupport::GeneratedSize::Tiny);
    return bytes;
}

// Builds an archive from the given entries by writing a ZIP into a temporary folder and reading
// its bytes back. Gives an empty array if the file cannot be opened; the folder is removed when
// `dir` goes out of scope.
QByteArray zipBytes(const std::vector<testsupport::ZipEntry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    testsupport::writeZip(path, entries);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testsupport::HeldWorkers;
using testsupport::waitUntil;


// Which file a path names: a file renamed over it is another one.
ino_t fileIdentity(const QString &path)
{
    // A path that does not exist gives 0. Comparing the inode before and after shows whether the
    // database was renamed over, even when the bytes would match.
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Status texts that tests watch for to learn which step runs; they must match the service's text
// exactly, ellipsis character included.
const QString ImportingStatus = QStringLiteral("Importing types…");
const QString ExtractingStatus = QStringLiteral("Extracting…");

// A named pipe in place of one file that the service extracts or imports, with the
// test at its other end: how many bytes the work still moves after a quit shows how
// soon it stops, without a look at the clock. The test's end is non-blocking, so each
// move() on the main thread moves only what the pipe takes now.
class PipedFile final
{
public:
    // Writes: the service writes into the pipe (extraction) and the test reads. Reads: the service
    // reads (import) and the test writes the offer.
    enum class Service { Writes, Reads };

    // `offer` is what a reading service is handed, in all; a writing one is drained.
    PipedFile(QString path, Service side, QByteArray offer = {})
        : m_path(QFile::encodeName(path))
        , m_side(side)
        , m_offer(std::move(offer))
    {
        // mkfifo fails if anything already exists at the path, such as a file extracted before the
        // pipe was put there.
        QFile::remove(path);
        EXPECT_EQ(::mkfifo(m_path.constData(), 0600), 0) << std::strerror(errno);
        // A non-blocking read open succeeds with no writer yet, so the service's later write open
        // finds a reader. A non-blocking write open fails until a reader exists, so the Reads side
        // defers it to move().
        if (m_side == Service::Writes)
            m_fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        else
            m_previousSigpipe = std::signal(SIGPIPE, SIG_IGN); // a closed reader fails the write instead
    }
    // Closes the test's end if it is still open, and restores the SIGPIPE handler only on the side
    // that changed it.
    ~PipedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_side == Service::Reads)
            std::signal(SIGPIPE, m_previousSigpipe);
    }
    // Not copyable: a copy would close the descriptor twice and restore the signal handler twice.
    PipedFile(const PipedFile &) = delete;
    PipedFile &operator=(const PipedFile &) = delete;

    // Drains what the service has written, or hands it the offer up to `upTo` bytes in
    // all (the rest of the offer, then the end of the file, once `upTo` covers it).
    // Returns the bytes moved so far.
    qint64 move(qint64 upTo = std::numeric_limits<qint64>::max())
    {
        // Once done, calls only report the total and never touch the descriptor again.
        if (m_done)
            return m_moved;
        if (m_side == Service::Writes) {
            char buffer[65536];
            for (;;) {
                // Gives more than 0 for data, 0 when the pipe is empty and no writer holds it, and
                // -1 with EAGAIN when a writer holds it but nothing is waiting; -1 leaves the file
                // not done.
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    m_moved += n;
                } else {
                    // No writer: before the service opened the file, or after it let go.
                    m_done = n == 0 && m_moved > 0;
                    return m_moved;
                }
            }
        }
        // A reader waiting to open the file lets a non-blocking writer open it.
        if (m_fd < 0)
            m_fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            return m_moved;
        // The cap counts from the start of the offer, not per call. For example, with a 16-chunk
        // offer, move(chunk) hands over at most one chunk in all, however often it is called.
        const qint64 limit = std::min<qint64>(upTo, m_offer.size());
        while (m_moved < limit) {
            // A full pipe gives a short write or -1 with EAGAIN; EAGAIN leaves done false and
            // returns, and a later call goes on from m_moved.
            const ssize_t n = ::write(m_fd, m_offer.constData() + m_moved, static_cast<size_t>(limit - m_moved));
            if (n < 0) {
                // With SIGPIPE ignored, writing after the service closed its end gives EPIPE here
                // instead of ending the process.
                m_done = errno == EPIPE; // the service closed the file
                return m_moved;
            }
            m_moved += n;
        }
        // Closing once the whole offer is written gives the reading service its end of file.
        if (m_moved == m_offer.size()) {
            ::close(std::exchange(m_fd, -1));
            m_done = true;
        }
        return m_moved;
    }
    // The service has let go of the file, or has taken all of the offer.
    [[nodiscard]] bool done() const { return m_done; }
    [[nodiscard]] qint64 moved() const { return m_moved; }

private:
    // The path in the file system's encoding, kept for mkfifo and open.
    QByteArray m_path;
    Service m_side;
    QByteArray m_offer;
    // The test's end of the pipe, or -1 before it is opened or after it is closed.
    int m_fd = -1;
    // Bytes moved since the start, in either direction; it is also the write offset into m_offer.
    qint64 m_moved = 0;
    bool m_done = false;
    // The handler that was in place before the Reads side ignored SIGPIPE; the destructor puts it
    // back.
    void (*m_previousSigpipe)(int) = SIG_DFL;
};

// Each test gets its own fake server and folder. The build number lives in persistent settings, so
// SetUp and TearDown remove it to keep tests from seeing each other's value.
class SDEServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tinyArchive().isEmpty());
        platform::Settings().remove(QLatin1String(SDEService::BuildNumberKey));
        // The first manifest line carries no build number, so the service has to skip it to find
        // build 100.
        server.get(Manifest, FakeResponse(FakeResponse::json("{\"_key\":\"sde\"}\n" + testsupport::sdeManifest(100))));
        server.get(Archive, FakeResponse{200, {{"Content-Type", "application/zip"}}, tinyArchive(), {}});
    }
    void TearDown() override { platform::Settings().remove(QLatin1String(SDEService::BuildNumberKey)); }

    // Services made in one test share the fixture's folder, so a later service sees what an
    // earlier one left there.
    std::unique_ptr<SDEService> makeService() { return std::make_unique<SDEService>(m_dir.path(), server.baseUrl()); }

    // prepare() up to the question, the answer, and the rest.
    void prepareAnswering(SDEService &service, bool yes)
    {
        // The task is kept so it can be awaited after the answer. The answer waits until the
        // question is visible, because an answer with no open question is ignored.
        auto task = service.prepare();
        ASSERT_TRUE(waitUntil([&] { return service.needsDownloadConfirmation(); }));
        yes ? service.confirmDownload() : service.declineDownload();
        QCoro::waitFor(std::move(task));
    }
    // A ready database of build 100, as a first successful run leaves it.
    void installBuild100()
    {
        // The service is destroyed at the end of this scope; clearing the log leaves later request
        // counts free of this install.
        auto service = makeService();
        prepareAnswering(*service, true);
        ASSERT_TRUE(service->isReady());
        server.clearLog();
    }
    [[nodiscard]] QByteArray databaseBytes() const
    {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("sde.sqlite")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    [[nodiscard]] qint64 storedBuild() const
    {
        // Gives 0 when no build number is stored.
        return platform::Settings().integer(QLatin1String(SDEService::BuildNumberKey), 0);
    }

    testsupport::FakeServer server;
    QTemporaryDir m_dir;
};


// First run: one archive request with Accept-Encoding identity, and afterwards the database is the
// only entry in the folder, so download and extraction files are gone.
TEST_F(SDEServiceFixture, FirstRunAsksDownloadsAndLoads)
{
    auto service = makeService();
    prepareAnswering(*service, true);
    EXPECT_TRUE(service->isReady());
    EXPECT_FALSE(service->isDownloading());
    EXPECT_EQ(service->error(), std::nullopt);
    EXPECT_EQ(service->progress(), 1.0);
    EXPECT_EQ(service->statusMessage(), QString());
    EXPECT_EQ(storedBuild(), 100);
    EXPECT_EQ(service->tables().typeID(QStringLiteral("Item 150")), 150);
    const auto downloads = server.requestsTo(Archive);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads.front().header("Accept-Encoding"), "identity");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("sde.sqlite")});
}

// Build 101 is offered and declined: the build-100 database still loads, nothing is downloaded and
// the stored build stays 100.
TEST_F(SDEServiceFixture, AnsweringNoKeepsTheOlderDatabaseLoaded)
{
    installBuild100();
    server.get(Manifest, FakeResponse::json(testsupport::sdeManifest(101)));
    auto service = makeService();
    prepareAnswering(*service, false);
    EXPECT_TRUE(service->isReady()) << "a new build asks; no still loads the valid older database";
    EXPECT_EQ(service->tables().typeID(QStringLiteral("Item 150")), 150);
    EXPECT_EQ(service->error(), std::nullopt);
    EXPECT_TRUE(server.requestsTo(Archive).empty());
    EXPECT_EQ(storedBuild(), 100);

    // A second answer finds no question.
    service->confirmDownload();
    EXPECT_FALSE(service->needsDownloadConfirmation());
}

TEST_F(SDEServiceFixture, AnsweringNoWithoutAUsableDatabaseLoadsNothing)
{
    // No database, then a file of junk bytes in its place; declining loads nothing and reports no
    // error either way.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged database" : "no database");
        if (damaged) {
            QFile file(QDir(m_dir.path()).filePath(QStringLiteral("sde.sqlite")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a database");
        }
        auto service = makeService();
        prepareAnswering(*service, false);
        EXPECT_FALSE(service->isReady());
        EXPECT_EQ(service->error(), std::nullopt);
    }
}

TEST_F(SDEServiceFixture, FilesOfAKilledRunAreRemovedAtStart)
{
    installBuild100();
    const QDir dir(m_dir.path());
    // Names like those a killed run leaves: an import file and its journal, a partial download,
    // the archive and the extraction folder. notes.txt matches none of these and must survive.
    const QStringList stale = {QStringLiteral(".sde.sqlite.import-5d1c0f4e-2b7a-4a49-9f40-0d8c7a1b2c3d"),
                               QStringLiteral(".sde.sqlite.import-5d1c0f4e-2b7a-4a49-9f40-0d8c7a1b2c3d-journal"),
                               QStringLiteral("sde-download-0b9e.part"), QStringLiteral("sde-latest.zip"),
                               QStringLiteral("sde-extract/types.jsonl")};
    ASSERT_TRUE(dir.mkpath(QStringLiteral("sde-extract")));
    for (const QString &name : stale) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    QFile keep(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    auto service = makeService();
    // Build 100 is stored and matches the manifest, so prepare() finishes without a question.
    QCoro::waitFor(service->prepare());
    EXPECT_TRUE(service->isReady());
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("notes.txt"), QStringLiteral("sde.sqlite")}));
}

TEST_F(SDEServiceFixture, UpToDateDatabaseLoadsWithoutAsking)
{
    installBuild100();
    auto service = makeService();
    QCoro::waitFor(service->prepare());
    EXPECT_TRUE(service->isReady());
    EXPECT_TRUE(server.requestsTo(Archive).empty());

    // Ready: no network at all.
    server.clearLog();
    // A service that is already ready makes no request at all on a second prepare().
    QCoro::waitFor(service->prepare());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(SDEServiceFixture, OfflineUsesWhatIsThere)
{
    // Manifests that give no usable build: an HTTP error, and lines whose buildNumber is a string
    // or missing.
    const struct {
        const char *why;
        FakeResponse manifest;
    } cases[] = {
        {"server error", FakeResponse::error(500)},
        {"no build number", FakeResponse::json("{\"_key\":\"sde\"}\nnot json\n{\"buildNumber\":\"12\"}\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.get(Manifest, c.manifest);
        auto service = makeService();
        QCoro::waitFor(service->prepare());
        EXPECT_FALSE(service->isReady());
        EXPECT_EQ(service->error(), QStringLiteral("No SDE data and can't reach update server."));
    }

    // Sets a valid manifest again, because the loop left a bad one and installBuild100 needs build
    // 100.
    server.get(Manifest, FakeResponse::json(testsupport::sdeManifest(100)));
    installBuild100();
    server.get(Manifest, FakeResponse::error(503));
    auto service = makeService();
    QCoro::waitFor(service->prepare());
    EXPECT_TRUE(service->isReady());
    EXPECT_EQ(service->error(), std::nullopt);
}

TEST_F(SDEServiceFixture, ManifestIsReadLineByLine)
{
    // Garbage, an empty line, a line without the key and a non-integer 2.5 are skipped; the first
    // integer, 42, wins over the later 43.
    server.get(Manifest, FakeResponse::json("garbage\n\n{\"other\":1}\n{\"buildNumber\":2.5}\n{\"buildNumber\":42}\n"
                                            "{\"buildNumber\":43}"));
    auto service = makeService();
    EXPECT_EQ(QCoro::waitFor(service->latestBuildNumber()), 42);
}

TEST_F(SDEServiceFixture, FailedDownloadsKeepTheOldDatabase)
{
    // In every case the old database keeps its bytes and build number, and the exact error text is
    // reported.
    installBuild100();
    const QByteArray before = databaseBytes();
    const struct {
        const char *why;
        FakeResponse archive;
        QString error;
    } cases[] = {
        {"HTTP error", FakeResponse::error(404, "<html>gone</html>"), QStringLiteral("SDE download returned HTTP 404.")},
        {"not a ZIP", FakeResponse{200, {}, "<html>maintenance</html>", {}},
         QStringLiteral("The static-data archive could not be extracted: it is not a readable ZIP archive "
                        "(Not a zip archive).")},
        {"ZIP-slip", FakeResponse{200, {}, zipBytes({{"../../escape.jsonl", "x"}}), {}},
         QStringLiteral("The static-data archive could not be extracted: an entry has an unsafe name.")},
        {"escaping symlink", FakeResponse{200, {}, zipBytes({{"types.jsonl", "/etc/passwd", true}}), {}},
         QStringLiteral("The static-data archive could not be extracted: a symbolic link points outside the folder.")},
        {"archive without the required files", FakeResponse{200, {}, zipBytes({{"readme.txt", "x"}}), {}},
         QStringLiteral("SDE import failed: Cannot open groups.jsonl")},
    };
    server.get(Manifest, FakeResponse::json(testsupport::sdeManifest(101)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.get(Archive, c.archive);
        auto service = makeService();
        prepareAnswering(*service, true);
        EXPECT_FALSE(service->isReady());
        EXPECT_FALSE(service->isDownloading());
        EXPECT_EQ(service->error(), c.error);
        EXPECT_EQ(storedBuild(), 100);
        EXPECT_EQ(databaseBytes(), before);
    }
    // The ZIP-slip entry was written neither inside the folder nor just above it.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("escape.jsonl"))));
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).absoluteFilePath(QStringLiteral("../escape.jsonl"))));
}

TEST_F(SDEServiceFixture, SecondPrepareSharesTheQuestionAndTheDownload)
{
    // A second prepare() and a redownload() while the question is open: the redownload is awaited
    // before the answer. The second prepare shares the first's question and download, so each path
    // is requested once.
    auto service = makeService();
    auto first = service->prepare();
    ASSERT_TRUE(waitUntil([&] { return service->needsDownloadConfirmation(); }));
    auto second = service->prepare();
    auto refused = service->redownload();
    QCoro::waitFor(std::move(refused));
    service->confirmDownload();
    QCoro::waitFor(std::move(first));
    QCoro::waitFor(std::move(second));
    EXPECT_TRUE(service->isReady());
    EXPECT_EQ(server.requestsTo(Archive).size(), 1u);
    EXPECT_EQ(server.requestsTo(Manifest).size(), 1u);
}

// redownload() fetches without a question and stores the new build.
TEST_F(SDEServiceFixture, RedownloadReplacesWithoutAsking)
{
    installBuild100();
    auto service = makeService();
    QCoro::waitFor(service->prepare());
    ASSERT_TRUE(service->isReady());

    server.get(Manifest, FakeResponse::json(testsupport::sdeManifest(102)));
    QCoro::waitFor(service->redownload());
    EXPECT_TRUE(service->isReady());
    EXPECT_FALSE(service->needsDownloadConfirmation());
    EXPECT_EQ(storedBuild(), 102);
    EXPECT_EQ(server.requestsTo(Archive).size(), 1u);

    // Offline, it reloads what is there, but the next start asks again.
    server.get(Manifest, FakeResponse::error(500));
    QCoro::waitFor(service->redownload());
    EXPECT_TRUE(service->isReady());
    EXPECT_EQ(storedBuild(), 0);
}

// The archive arrives in pieces of at least 256 bytes or a twelfth of its size. With a size, the
// rest is held until the observer sees a download fraction in (0, 0.65]. Without a size, the hold
// is released at once, since no fraction would ever release it.
TEST_F(SDEServiceFixture, DownloadProgressOnlyWhenTheArchiveSizeIsKnown)
{
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "Content-Length sent" : "no Content-Length");
        FakeResponse archive{200, {{"Content-Type", "application/zip"}}, tinyArchive(), {}};
        // With a known size, the rest of the archive waits until the bar has moved;
        // without one there is no fraction to wait for.
        const testsupport::AnswerHold rest;
        archive.inPieces(std::max<qsizetype>(256, tinyArchive().size() / 12)).restHeldBy(rest);
        if (!announced) {
            archive.withoutContentLength();
            rest.release();
        }
        server.get(Archive, archive);

        QTemporaryDir folder;
        SDEService service(folder.path(), server.baseUrl());
        std::vector<double> seen;
        // Records each progress value the observer reports, and releases the held rest on the
        // first download fraction.
        common::Observer observer([&] {
            const double p = service.progress();
            seen.push_back(p);
            if (p > 0 && p <= 0.65)
                rest.release();
        });
        QCoro::waitFor(service.redownload());
        ASSERT_TRUE(service.isReady());

        std::vector<double> duringDownload;
        for (const double p : seen) {
            // Values above 0.65 may only be the later steps' fixed marks 0.67, 0.7 and 1.0.
            EXPECT_TRUE(p <= 0.65 || p == 0.67 || p == 0.7 || p == 1.0) << p;
            if (p > 0 && p <= 0.65)
                duringDownload.push_back(p);
        }
        if (announced)
            EXPECT_FALSE(duringDownload.empty()) << "the bar moves while bytes arrive";
        else
            EXPECT_TRUE(duringDownload.empty()) << "without a total the bar waits for the archive";
        EXPECT_EQ(service.progress(), 1.0);
    }
}

// Quitting while the new build is imported (the download sheet ends the download on
// the application's quit): the import stops at its next step instead of running to its
// end, and the old database stays with its build number.
TEST_F(SDEServiceFixture, AQuitDuringTheImportStopsItAndKeepsTheOldDatabase)
{
    // The first lambda reads the status so it is observed; the second cancels as soon as the
    // status turns to importing.
    installBuild100();
    const QString database = QDir(m_dir.path()).filePath(QStringLiteral("sde.sqlite"));
    const ino_t old = fileIdentity(database);
    server.get(Manifest, FakeResponse::json(testsupport::sdeManifest(101)));
    auto service = makeService();
    const testsupport::ObservedChange quit([&service] { (void)service->statusMessage(); }, [&service] {
        if (service->statusMessage() == ImportingStatus)
            service->cancelDownload();
    });

    prepareAnswering(*service, true);

    EXPECT_EQ(fileIdentity(database), old) << "the old database is not replaced";
    EXPECT_EQ(storedBuild(), 100);
    EXPECT_FALSE(service->isDownloading());
    EXPECT_EQ(service->error(), std::nullopt) << "a quit is no failure to report";
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("sde.sqlite")});
}

// A quit while an archive entry is written or a file is imported: the step ends within
// a few chunks of its file instead of running through the rest, and the old database
// stays with its build number.
TEST_F(SDEServiceFixture, AQuitEndsTheExtractionAndTheImportWithinAFewChunks)
{
    // Extraction writes types.jsonl into this folder, so the pipe put there is either written by
    // the extractor or read by the importer.
    installBuild100();
    const QString database = QDir(m_dir.path()).filePath(QStringLiteral("sde.sqlite"));
    const ino_t old = fileIdentity(database);
    server.get(Manifest, FakeResponse::json(testsupport::sdeManifest(101)));
    const QString pipedPath = QDir(m_dir.path()).filePath(QStringLiteral("sde-extract/types.jsonl"));
    constexpr qint64 OfferedChunks = 16;
    // Extracting: one entry of 16 copy chunks of 'x', which the test drains. Importing: the tiny
    // archive, with the extracted types.jsonl swapped for a pipe that offers 16 line chunks.
    const struct {
        const char *why;
        QString step; // the status while the piped file is worked on
        QByteArray archive;
        PipedFile::Service side;
        qint64 chunk; // the step's chunk
    } cases[] = {
        {"extracting", ExtractingStatus,
         zipBytes({{"types.jsonl", std::string(OfferedChunks * staticdata::ZipCopyChunkBytes, 'x')}}),
         PipedFile::Service::Writes, static_cast<qint64>(staticdata::ZipCopyChunkBytes)},
        {"importing", ImportingStatus, tinyArchive(), PipedFile::Service::Reads,
         static_cast<qint64>(staticdata::JsonLineChunkBytes)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.get(Archive, FakeResponse{200, {{"Content-Type", "application/zip"}}, c.archive, {}});
        auto service = makeService();
        std::optional<HeldWorkers> workers;
        // Holding the workers when the step's status appears keeps the step queued until the pipe
        // is in place.
        const testsupport::ObservedChange hold([&service] { (void)service->statusMessage(); }, [&] {
            if (!workers && service->statusMessage() == c.step)
                workers.emplace();
        });
        auto preparing = service->prepare();
        ASSERT_TRUE(waitUntil([&] { return service->needsDownloadConfirmation(); }));
        service->confirmDownload();
        ASSERT_TRUE(waitUntil([&] { return workers.has_value(); })) << "the step is queued behind the held workers";

        QByteArray offer;
        const QByteArray line = "{\"_key\":7,\"name\":{\"en\":\"Piped\"},\"published\":true}\n";
        // Whole lines are added until the offer reaches 16 chunks; for example, a chunk of N bytes
        // gives an offer of at least 16N bytes.
        while (c.side == PipedFile::Service::Reads && offer.size() < OfferedChunks * c.chunk)
            offer += line;
        PipedFile file(pipedPath, c.side, offer);
        workers->release();
        // Before the quit, a reading service is offered at most one chunk; a writing one is
        // drained of all it has written.
        ASSERT_TRUE(waitUntil([&] { return file.move(c.chunk) > 0; })) << "the step works on the file";
        service->cancelDownload();
        const qint64 beforeQuit = file.moved();
        // After the quit everything is moved until the service lets go of the file or takes the
        // whole offer.
        ASSERT_TRUE(waitUntil([&] {
            file.move();
            return file.done();
        }));
        // At most three chunks may move after the quit, against sixteen offered.
        EXPECT_LE(file.moved() - beforeQuit, 3 * c.chunk) << "the step ends within a few chunks of the quit";
        ASSERT_TRUE(waitUntil([&] { return preparing.isReady(); }));

        EXPECT_EQ(fileIdentity(database), old) << "the old database is not replaced";
        EXPECT_EQ(storedBuild(), 100);
        EXPECT_FALSE(service->isDownloading());
        EXPECT_EQ(service->error(), std::nullopt) << "a quit is no failure to report";
        // QDir::System also lists FIFOs, so a pipe left behind would show up here.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("sde.sqlite")});
    }
}

// The service goes (the application quits) while the import runs on a worker: the
// import ends early, and what resumes when it ends touches nothing of the service.
TEST_F(SDEServiceFixture, DestroyedDuringTheImportTouchesNothingOfItself)
{
    // The service is destroyed while the import waits behind held workers; once released, the
    // import ends and the task completes without the service.
    installBuild100();
    const QString database = QDir(m_dir.path()).filePath(QStringLiteral("sde.sqlite"));
    server.get(Manifest, FakeResponse::json(testsupport::sdeManifest(101)));
    auto service = makeService();
    std::optional<HeldWorkers> workers;
    const testsupport::ObservedChange hold([&service] { (void)service->statusMessage(); }, [&service, &workers] {
        if (!workers && service->statusMessage() == ImportingStatus)
            workers.emplace();
    });

    auto preparing = service->prepare();
    ASSERT_TRUE(waitUntil([&] { return service->needsDownloadConfirmation(); }));
    service->confirmDownload();
    ASSERT_TRUE(waitUntil([&] { return workers.has_value(); })) << "the import is queued behind the held workers";
    // Reset before release, so the import starts with the service already gone.
    service.reset();
    workers->release();

    EXPECT_TRUE(waitUntil([&] { return preparing.isReady(); }));
    EXPECT_TRUE(QFile::exists(database));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("sde.sqlite")});
}

// The application quits, or the service goes, while the manifest request is on its way
// or the download question is open: the preparation ends then, instead of awaiting an
// answer that never comes (a reply destroyed with the service never resumes it).
TEST_F(SDEServiceFixture, AQuitEndsTheRequestOnItsWayAndTheOpenQuestion)
{
    // Each case quits either by cancelDownload() or by destroying the service, at one of two
    // points: while the manifest request is held on the server, or while the question is open.
    enum class Quit { Cancel, Destroy };
    const struct {
        const char *why;
        bool requestHeld;
        Quit quit;
    } cases[] = {
        {"quit while the manifest is asked for", true, Quit::Cancel},
        {"service gone while the manifest is asked for", true, Quit::Destroy},
        {"quit while the question is open", false, Quit::Cancel},
        {"service gone while the question is open", false, Quit::Destroy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        std::promise<void> release;
        const std::shared_future<void> answerNow = release.get_future().share();
        const QByteArray manifest = "{\"_key\":\"sde\"}\n" + testsupport::sdeManifest(100);
        // The handler captures the shared future by value and, when held, blocks until the test
        // releases it, so the reply cannot arrive before the quit.
        server.route("GET", Manifest, [answerNow, manifest, held = c.requestHeld](const testsupport::RecordedRequest &) {
            if (held)
                answerNow.wait();
            return FakeResponse::json(manifest);
        });
        // Cleared so waitForRequests counts only this case's manifest request.
        server.clearLog();
        auto service = makeService();

        auto preparing = service->prepare();
        if (c.requestHeld) {
            EXPECT_TRUE(server.waitForRequests(1, Manifest));
        } else {
            EXPECT_TRUE(waitUntil([&] { return service->needsDownloadConfirmation(); }));
        }
        if (c.quit == Quit::Cancel)
            service->cancelDownload();
        else
            service.reset();

        EXPECT_TRUE(waitUntil([&] { return preparing.isReady(); })) << "the preparation ends with the quit";
        if (service) {
            EXPECT_FALSE(service->isDownloading());
        }
        // Lets a held handler finish, so the server is not left blocked; an unheld case is
        // unaffected.
        release.set_value();
        // No case gets as far as downloading the archive.
        EXPECT_TRUE(server.requestsTo(Archive).empty());
    }
}

} // namespace sde_service_test
