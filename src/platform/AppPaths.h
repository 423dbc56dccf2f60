#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

class QRegularExpression;

namespace platform {

// The folder that holds every file Quillmere writes (databases, snapshots, plans,
// icons). It is created on demand with mode 0700: the files carry a player's
// wallet and asset history, which other local users have no business reading.
// Empty when the folder cannot be created.
[[nodiscard]] QString appDataDir();

// Where that folder is, whether or not it exists or can be made; empty when the user
// has no folder for application data at all.
[[nodiscard]] QString appDataLocation();

// A path inside appDataDir(); `name` is a fixed file or folder name of ours.
[[nodiscard]] QString appDataPath(const QString &name);

// Writes `bytes` beside `path` and renames the result over it, so a crash or a full
// disk midway leaves the old file whole. False when the file was not replaced. The
// temporary is named after the file, ".partial-" and six letters or digits, a name
// no one gives a copy of their own, so a kill midway leaves a file that
// interruptedWriteTarget() recognises.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

// The name of the file whose write through writeFileAtomically() left the temporary
// `name` behind, or nothing when `name` is no such temporary (a user's copy such as
// "skills-1.json.backup" is not).
[[nodiscard]] std::optional<QString> interruptedWriteTarget(const QString &name);

// Removes from `folder` the temporaries that writes through writeFileAtomically() left
// when the process ended midway, but only those of files whose names `ownName` matches
// whole: the folder owner's own files. Anything else stays, a user's copy whatever its
// name. A write under way leaves the same name, so this runs before the process's
// first write into the folder.
void removeInterruptedWrites(const QString &folder, const QRegularExpression &ownName);

} // namespace platform
