#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

QString appDataDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString dir = QDir(base).filePath(QStringLiteral("Quillmere"));
    if (!QDir().mkpath(dir))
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a short write and then discards the file in commit().
    file.write(bytes);
    return file.commit();
}

} // namespace platform
