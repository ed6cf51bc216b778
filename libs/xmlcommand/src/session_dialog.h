#pragma once

// The progress dialog of a session (CSessionDlg): caption, message, a bar that follows the upload
// (0 to 50) and the download (50 to 100), and an optional Cancel button that closes the session
// with 12017. It lives on the GUI thread and closes itself when its watchdog ends.
#include <atomic>
#include <memory>

#include "connection_state.h"

namespace xwire {

struct DialogSettings;

// Asks the GUI thread to show the dialog and returns without waiting. False when the process has
// no GUI thread (no QApplication): the session then runs without a dialog.
bool ShowSessionDialog(std::shared_ptr<ConnectionState> state, const DialogSettings& settings,
                       std::shared_ptr<std::atomic<bool>> watchdogAlive);

}  // namespace xwire
