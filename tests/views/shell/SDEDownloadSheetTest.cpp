#include "views/shell/SDEDownloadSheet.h"

#include <chrono>
#include <cmath>
#include <limits>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/MemoryKeychain.h"
#include "staticdata/SDEService.h"
#include "views/shell/WindowManager.h"
#include "support/FakeServer.h"
#include "support/QuitCatcher.h"
#include "support/StaticDataGenerator.h"
#include "support/WaitUntil.h"

// Named, so that these names cannot meet another test file's in one unity batch.
namespace sde_download_sheet_test {

using staticdata::SDEService;
using testsupport::FakeResponse;
using namespace std::chrono_literals;


const QString Manifest = QString::fromLatin1(SDEService::ManifestPath);
const QString Archive = QString::fromLatin1(SDEService::ArchivePath);

QByteArray tinyArchive()
{
    return testsupport::sdeArchiveBytes(testsupport::GeneratedSize::Tiny);
}

using testsupport::waitUntil;

using testsupport::QuitCatcher;

class SDEDownloadSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.get(Manifest, FakeResponse::json(testsupport::sdeManifest(100)));
    }

    QLabel *label(const char *name) { return sheet.findChild<QLabel *>(QLatin1String(name)); }
    QProgressBar *bar(const char *name) { return sheet.findChild<QProgressBar *>(QLatin1String(name)); }

    // A download under way, started behind the shown sheet: all of the archive but its
    // first piece waits for `rest`.
    QCoro::Task<> startSlowDownload()
    {
        const QByteArray archive = tinyArchive();
        EXPECT_FALSE(archive.isEmpty());
        server.get(Archive, FakeResponse{200, {{"Content-Type", "application/zip"}}, archive, {}}.inPieces(256).restHeldBy(rest));
        sheet.show();
        auto running = service.redownload();
        EXPECT_TRUE(waitUntil([&] { return service.progress() > 0 && !leftFiles().isEmpty(); }));
        return running;
    }
    [[nodiscard]] QStringList leftFiles() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QuitCatcher quitCatcher; // first, so the sheet's filter sees a quit before it
    testsupport::FakeServer server;
    testsupport::AnswerHold rest;
    QTemporaryDir folder;
    SDEService service{folder.path(), server.baseUrl()};
    views::SDEDownloadSheet sheet{service};
};


TEST(SDEDownloadSheetTexts, StatusLineAndPercent)
{
    EXPECT_EQ(views::sdeSheetStatusLine(QString()), QStringLiteral("Please wait…"));
    EXPECT_EQ(views::sdeSheetStatusLine(QStringLiteral("Extracting…")), QStringLiteral("Extracting…"));
    EXPECT_EQ(views::sdeSheetStatusLine(QStringLiteral("Downloading EVE SDE…")), QStringLiteral("Fetching the archive…"))
        << "the title is not repeated";
    EXPECT_EQ(views::sdeSheetStatusLine(QStringLiteral("<b>x</b>")), QStringLiteral("<b>x</b>"));

    const struct {
        double progress;
        std::optional<int> percent;
    } cases[] = {
        {0.0, std::nullopt},
        {-0.5, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {0.001, 0},
        {0.257, 25},
        {0.65, 65},
        {0.999, 99},
        {1.0, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(views::sdeSheetPercent(c.progress), c.percent);
    }
}

TEST_F(SDEDownloadSheetTest, FollowsTheDownloadCannotBeDismissedAndClosesAtTheEnd)
{
    const QByteArray archive = tinyArchive();
    ASSERT_FALSE(archive.isEmpty());
    // The rest of the archive waits while the test looks at the sheet.
    server.get(Archive, FakeResponse{200, {{"Content-Type", "application/zip"}}, archive, {}}
                            .inPieces(std::max<qsizetype>(512, archive.size() / 40))
                            .restHeldBy(rest));

    sheet.show();
    EXPECT_EQ(sheet.width(), 400);
    EXPECT_EQ(label("status")->text(), QStringLiteral("Please wait…"));
    EXPECT_TRUE(bar("busy")->isVisible()) << "no progress yet: the busy indicator";
    EXPECT_FALSE(bar("bar")->isVisible());
    EXPECT_FALSE(label("percent")->isVisible());

    auto running = service.redownload();
    // The render follows in a later event-loop turn; wait for a moment that shows
    // the current download fraction.
    ASSERT_TRUE(waitUntil([&] {
        const double p = service.progress();
        return p > 0 && p < 0.65 && bar("bar")->isVisible()
            && label("percent")->text() == QStringLiteral("%1%").arg(static_cast<int>(std::trunc(p * 100)));
    }));
    EXPECT_EQ(label("status")->text(), QStringLiteral("Fetching the archive…"));
    EXPECT_NE(label("status")->text(), sheet.windowTitle() + QStringLiteral("…"));
    EXPECT_FALSE(bar("busy")->isVisible());

    if (const QString shots = qEnvironmentVariable("QUILLMERE_SHOT_DIR"); !shots.isEmpty())
        sheet.grab().save(QDir(shots).filePath(QStringLiteral("sde-sheet.png")));

    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible()) << "Escape does not end the sheet";
    sheet.close();
    EXPECT_TRUE(sheet.isVisible()) << "neither does closing the window";

    rest.release();
    QCoro::waitFor(std::move(running));
    EXPECT_TRUE(service.isReady());
    ASSERT_TRUE(waitUntil([&] { return !sheet.isVisible(); })) << "the sheet closes when the work ends";
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(SDEDownloadSheetTest, ClosesWhenTheDownloadFails)
{
    server.get(Archive, FakeResponse::error(404));
    sheet.show();
    // However briefly the download ran, the sheet sees it end.
    QCoro::waitFor(service.redownload());
    EXPECT_EQ(service.error(), QStringLiteral("SDE download returned HTTP 404."));
    EXPECT_TRUE(waitUntil([&] { return !sheet.isVisible(); }));
}

TEST_F(SDEDownloadSheetTest, QuittingEndsTheDownloadAndRemovesItsPartialFile)
{
    auto running = startSlowDownload();
    ASSERT_TRUE(service.isDownloading());

    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_EQ(quitCatcher.quits, 1);
    EXPECT_FALSE(service.isDownloading()) << "the download ends before the windows are asked to close";
    sheet.close();
    EXPECT_FALSE(sheet.isVisible()) << "so the sheet closes with every other window";

    QCoro::waitFor(std::move(running));
    EXPECT_FALSE(service.isReady());
    EXPECT_EQ(service.error(), std::nullopt) << "a quit is no failure to report";
    EXPECT_TRUE(leftFiles().isEmpty()) << leftFiles().join(u' ').toStdString();
}

TEST_F(SDEDownloadSheetTest, TheWindowManagersCloseQuitsInsteadOfDismissing)
{
    auto running = startSlowDownload();
    // The close the window manager delivers: a spontaneous event (sendEvent() would
    // clear the mark, so it goes through notify() as the test library's input does).
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::instance()->notify(&sheet, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(sheet.isVisible()) << "the sheet itself is not dismissed";
    ASSERT_TRUE(waitUntil([&] { return quitCatcher.quits >= 1; })) << "the application is asked to quit";

    QCoro::waitFor(std::move(running));
    EXPECT_FALSE(service.isDownloading());
    EXPECT_TRUE(leftFiles().isEmpty()) << leftFiles().join(u' ').toStdString();
}

// What is on the screen, for a wait that fails.
QString visibleWindows()
{
    QStringList shown;
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown << QStringLiteral("%1 '%2'").arg(QLatin1String(window->metaObject()->className()), window->objectName());
    const QWidget *active = QApplication::activeWindow();
    return QStringLiteral("shown: %1; active: %2").arg(shown.join(QStringLiteral(", ")), active ? active->objectName() : QStringLiteral("none"));
}

// The sheet is modal, so the main window's shortcuts never reach it: Ctrl+Q pressed on
// the sheet quits through the application's one Quit, which ends the download.
TEST_F(SDEDownloadSheetTest, CtrlQOnTheSheetQuitsAndEndsTheDownload)
{
    app::AppEnvironment environment;
    environment.clock = std::make_shared<platform::SystemClock>();
    environment.keychain = std::make_unique<platform::MemoryKeychain>();
    environment.openUrl = [](const QUrl &) { return false; };
    environment.keychainService = QStringLiteral("test.windows");
    app::AppState state(std::move(environment));
    views::WindowManager windows(state);
    windows.openMainWindow();
    // The main window's start-up looks for the static data on a network closed here and
    // says that it failed: the alert is answered first, so that it cannot take the
    // sheet's place as the active window halfway through.
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        alert = windows.mainWindow()->findChild<QMessageBox *>(QStringLiteral("sdeErrorAlert"));
        return alert && alert->isVisible();
    })) << visibleWindows().toStdString();
    alert->button(QMessageBox::Ok)->click();
    windows.mainWindow()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return windows.mainWindow()->isActiveWindow(); })) << visibleWindows().toStdString();

    auto running = startSlowDownload();
    sheet.hide();
    views::SDEDownloadSheet overMain(service, windows.mainWindow());
    overMain.open();
    overMain.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &overMain; })) << visibleWindows().toStdString();
    ASSERT_EQ(QApplication::activeModalWidget(), &overMain);

    ASSERT_EQ(windows.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTest::keyClick(&overMain, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return quitCatcher.quits >= 1; })) << "the application is asked to quit";
    EXPECT_FALSE(service.isDownloading());
    QCoro::waitFor(std::move(running));
    EXPECT_EQ(service.error(), std::nullopt) << "a quit is no failure to report";
    EXPECT_TRUE(leftFiles().isEmpty()) << leftFiles().join(u' ').toStdString();
}

} // namespace sde_download_sheet_test
