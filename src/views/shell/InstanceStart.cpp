#include "views/shell/InstanceStart.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "app/Shutdown.h"
#include "platform/InstanceLock.h"

namespace views {

QString unusableDataFolderText(const platform::InstanceLock &lock)
{
    return QStringLiteral("Quillmere cannot use its data folder %1: %2.").arg(lock.folder(), lock.problem());
}

std::optional<int> settleStart(platform::InstanceLock &lock, platform::CallbackServer &server, const QUrl &link,
                               platform::StartWaits waits)
{
    // A start from the desktop shows nothing until it runs; one from a terminal says
    // why it waits.
    waits.waitingForQuit = [told = std::move(waits.waitingForQuit)] {
        std::fputs("Quillmere is waiting for the running Quillmere to finish quitting.\n", stderr);
        if (told)
            told();
    };
    switch (platform::settleInstance(lock, server, link, waits)) {
    case platform::InstanceRole::Owner:
        return std::nullopt;
    case platform::InstanceRole::Forwarded:
        return 0;
    case platform::InstanceRole::Unanswered:
        std::fputs("Quillmere is already running but does not answer.\n", stderr);
        return 1;
    case platform::InstanceRole::OwnerStillQuitting:
        std::fputs("Quillmere is still finishing the writes of its last run; start it again once it has quit.\n",
                   stderr);
        return 1;
    case platform::InstanceRole::Unusable:
        break;
    }
    // Without its folder the run would keep nothing, or write beside another
    // instance's files: the user learns which folder to mend instead.
    const QString text = unusableDataFolderText(lock);
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillmere"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("dataFolderAlert"));
    box.setTextFormat(Qt::PlainText); // a folder's name is no markup
    box.exec();
    return 1;
}

void finishRun(platform::InstanceLock &lock, platform::CallbackServer &server, const app::AppState &state)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    // Said before the socket closes, so a start that finds nobody listening finds the
    // word too, and waits for the lock rather than give up.
    lock.markQuitting();
    server.close();
    app::finishWrites(state);
}

} // namespace views
