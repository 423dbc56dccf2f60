#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace platform {
class CallbackServer;
class InstanceLock;
} // namespace platform

namespace views {

// What a start says when its data folder cannot be used: the folder and the system's
// reason.
[[nodiscard]] QString unusableDataFolderText(const platform::InstanceLock &lock);

// Settles, as the process starts, whether it runs (platform::settleInstance) and tells
// the user why when it leaves for a reason of its own: a folder that cannot be used is
// named, with the reason, in a message box and on stderr. Nothing when the process
// runs, else the code it leaves with.
std::optional<int> settleStart(const platform::InstanceLock &lock, platform::CallbackServer &server,
                               const QUrl &link, int timeoutMs = 10000);

} // namespace views
