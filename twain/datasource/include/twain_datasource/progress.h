#pragma once

// The progress window of a download (dialog 10012): a bar of three steps a page and the text
// "%d/%d transferring", shown while the transfer queue prepares and delivers pages. It lives on
// the application's thread, which is the GUI thread: the slow work stays on that thread and the
// window's events are served between its blocks (each step and each delivered page), so Cancel
// is answered while pages download and decode. Without a QApplication the progress is counted
// with no window. The state is atomic, as the window's handler and the queue share it.
#include "platform/types.h"

namespace tavds {

// Starts the progress of `totalPages` pages owned by `owner`; nothing when one is running.
void StartProgress(HWND owner, int totalPages);
// One of the two steps of a prepared page; serves the window's events.
void StepProgress();
// After each delivered image: the bar to the page's end and the next page's text.
void ProgressPageDone();
// Closes the window and enables the owner again (NotifyCloseDSReq).
void StopProgress();
// Whether the user pressed Cancel since the progress started.
bool ProgressCancelled();
// The window, nullptr when none is shown.
HWND ProgressWindow();

}  // namespace tavds
