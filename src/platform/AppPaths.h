#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The folder that holds every file Quillmere writes (databases, snapshots, plans,
// icons). It is created on demand with mode 0700: the files carry a player's
// wallet and asset history, which other local users have no business reading.
// Empty when the folder cannot be created.
[[nodiscard]] QString appDataDir();

// A path inside appDataDir(); `name` is a fixed file or folder name of ours.
[[nodiscard]] QString appDataPath(const QString &name);

// Writes `bytes` beside `path` and renames the result over it, so a crash or a full
// disk midway leaves the old file whole. False when the file was not replaced.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace platform
