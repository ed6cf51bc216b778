#pragma once

// The process-wide pending error of a data source: every failure records a code (a string id, or
// a device's result code) and ReportPendingError judges it, shows its message and clears it.

namespace tavds {

inline constexpr int kNoPendingError = -1;
inline constexpr int kPendingCancelled = -2;  // the user cancelled

int PendingError();
void SetPendingError(int code);

// Takes the pending code and resets it to kNoPendingError. True when the code is accepted (600
// to 603 over USB, 600 over the network); otherwise shows the code's message when it has one
// (error box owned by the desktop, topmost) and, for the download failures of the USB source and
// a cancel, cancels the transfer queue.
bool ReportPendingError();

// A page that came damaged (its data ended early or did not all decode): its download failure
// message is shown, but the page is delivered as it came and the transfer goes on.
void ReportDamagedPage();

}  // namespace tavds
