#include "views/shell/InstanceStart.h"

#include <functional>

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/CallbackServer.h"
#include "platform/InstanceLock.h"

namespace instance_start_test {

const QUrl Activate(QStringLiteral("eveauth-quillmere://quillmere/activate"));

struct Start
{
    std::optional<int> leave;
    QString shown;  // the message box's text, empty when none was shown
    QString stderrText;
    bool listened = false;
};

// Starts as main does in `folder`, answering the message box as the user would.
Start startIn(const QString &folder, const QString &serverName)
{
    Start start;
    QObject answerer;
    // The box is modal: its own event loop turns, and this answers it there.
    QTimer::singleShot(0, &answerer, [&start] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->objectName() == QLatin1String("dataFolderAlert") && box->isVisible()) {
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                start.shown = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    platform::InstanceLock lock(folder);
    platform::CallbackServer server(serverName);
    testing::internal::CaptureStderr();
    start.leave = views::settleStart(lock, server, Activate, {0, 0, {}});
    start.stderrText = QString::fromStdString(testing::internal::GetCapturedStderr());
    start.listened = QFile::exists(serverName);
    return start;
}

void makeFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}


// A folder the start cannot lock or write is no place to run: it would keep nothing, or
// write beside another instance that locked nothing either. The start names the folder
// and the system's reason, in a box and on stderr, and leaves; a fault of the lock
// file, not of the folder, names that file too.
TEST(InstanceStart, AnUnusableDataFolderIsNamedAndTheStartLeaves)
{
    QTemporaryDir home;
    const QDir root(home.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("lockIsFolder/Quillmere.lock")));
    makeFile(root.filePath(QStringLiteral("aFile")));
    makeFile(root.filePath(QStringLiteral("folderIsFile")));
    const struct {
        const char *why;
        QString folder;
        QString reason;
    } cases[] = {
        {"the lock's path is a folder: the lock file is named", root.filePath(QStringLiteral("lockIsFolder")),
         root.filePath(QStringLiteral("lockIsFolder/Quillmere.lock: Is a directory"))},
        {"the folder's parent is a file", root.filePath(QStringLiteral("aFile/Quillmere")),
         QStringLiteral("Not a directory")},
        {"the folder is a file", root.filePath(QStringLiteral("folderIsFile")), QStringLiteral("Not a directory")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Start start = startIn(c.folder, root.filePath(QStringLiteral("socket")));
        const QString text = QStringLiteral("Quillmere cannot use its data folder %1: %2.").arg(c.folder, c.reason);
        EXPECT_EQ(start.leave, 1) << "it does not run";
        EXPECT_EQ(start.shown.toStdString(), text.toStdString());
        // The offscreen platform may add notes of its own after it.
        EXPECT_TRUE(start.stderrText.startsWith(text + QLatin1Char('\n'))) << start.stderrText.toStdString();
        EXPECT_FALSE(start.listened) << "nor takes the running instance's links";
    }
}

// A folder the user may read but not write: the lock file of an earlier run still opens
// there, yet nothing else of the run could be kept. The superuser writes anywhere, so
// the case cannot be made for it.
TEST(InstanceStart, AFolderWithoutWritePermissionIsNamedAndTheStartLeaves)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop the superuser";
    QTemporaryDir home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Quillmere"));
    ASSERT_TRUE(QDir().mkpath(folder));
    makeFile(QDir(folder).filePath(QStringLiteral("Quillmere.lock")));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const Start start = startIn(folder, QDir(home.path()).filePath(QStringLiteral("socket")));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(start.leave, 1);
    EXPECT_EQ(start.shown.toStdString(),
              QStringLiteral("Quillmere cannot use its data folder %1: Permission denied.").arg(folder).toStdString());
}

// A usable folder runs as before, and a start that finds it owned leaves quietly.
TEST(InstanceStart, AUsableFolderRunsAndShowsNothing)
{
    QTemporaryDir home;
    const Start start = startIn(home.path(), QDir(home.path()).filePath(QStringLiteral("socket")));
    EXPECT_EQ(start.leave, std::nullopt);
    EXPECT_TRUE(start.shown.isEmpty());
    EXPECT_TRUE(start.stderrText.isEmpty());
}

} // namespace instance_start_test
