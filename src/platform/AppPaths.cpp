#include "platform/AppPaths.h"

#include <cstdio>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace platform {

QString appDataLocation()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("Quillmere"));
}

QString appDataDir()
{
    const QString dir = appDataLocation();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    // Tighten on every call: an older or hand-made folder may be world-readable.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

QString appDataPath(const QString &name)
{
    const QString dir = appDataDir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(name);
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // Beside the file, so that the rename stays on one file system; readable by the
    // user alone, like the folder.
    QTemporaryFile file(path + QStringLiteral(".partial-XXXXXX"));
    if (!file.open())
        return false;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // On disk before it takes the file's name: after a crash the name holds the old
    // file or the whole new one.
    if (::fsync(file.handle()) != 0)
        return false;
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

std::optional<QString> interruptedWriteTarget(const QString &name)
{
    // Anchored whole: "$" would also match before a final line break.
    static const QRegularExpression temporary(
        QRegularExpression::anchoredPattern(QStringLiteral("(.+)\\.partial-[A-Za-z0-9]{6}")));
    const QRegularExpressionMatch match = temporary.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

void removeInterruptedWrites(const QString &folder, const QRegularExpression &ownName)
{
    if (folder.isEmpty())
        return;
    // Runs on the GUI thread at start, over folders of tens of thousands of icons: the
    // folder is asked only for likely temporaries, and no order.
    QDir dir(folder, QStringLiteral("*.partial-*"), QDir::NoSort, QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    const QStringList names = dir.entryList();
    for (const QString &name : names) {
        const std::optional<QString> target = interruptedWriteTarget(name);
        if (target && ownName.match(*target).hasMatch())
            dir.remove(name);
    }
}

} // namespace platform
