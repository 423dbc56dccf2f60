#pragma once

#include <optional>

#include <QString>
#include <QUrl>

#include "platform/CallbackServer.h"

namespace app {
class AppState;
}
namespace platform {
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
std::optional<int> settleStart(platform::InstanceLock &lock, platform::CallbackServer &server, const QUrl &link,
                               platform::StartWaits waits = {});

// The end of a run once its event loop is over: the windows go at once, later starts
// learn that this process is quitting (they wait for it to leave, then run), and the
// writes handed over before the quit are finished (app::finishWrites). The caller
// leaves the process right after.
void finishRun(platform::InstanceLock &lock, platform::CallbackServer &server, const app::AppState &state);

} // namespace views
