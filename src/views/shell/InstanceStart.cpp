#include "views/shell/InstanceStart.h"

#include <cstdio>

#include <QMessageBox>

#include "platform/CallbackServer.h"
#include "platform/InstanceLock.h"

namespace views {

QString unusableDataFolderText(const platform::InstanceLock &lock)
{
    return QStringLiteral("Quillmere cannot use its data folder %1: %2.").arg(lock.folder(), lock.problem());
}

std::optional<int> settleStart(const platform::InstanceLock &lock, platform::CallbackServer &server,
                               const QUrl &link, int timeoutMs)
{
    switch (platform::settleInstance(lock, server, link, timeoutMs)) {
    case platform::InstanceRole::Owner:
        return std::nullopt;
    case platform::InstanceRole::Forwarded:
        return 0;
    case platform::InstanceRole::Unanswered:
        std::fputs("Quillmere is already running but does not answer.\n", stderr);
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

} // namespace views
