/*
 * Holds a single pending error code and turns it into a message box and, for some codes, a
 * cancelled transfer. SetPendingError overwrites an earlier code, and ReportPendingError uses it
 * up; its true result lets the caller go on.
 */
#include "twain_datasource/pending_error.h"

#include "twain_datasource/source_kind.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/source_ui.h"
#include "twain_datasource/transfer_queue.h"

namespace tavds {
namespace {

int g_pendingError = kNoPendingError;

// The string shown for a code; 0 for a code shown with no message.
UINT MessageOf(int code) {
  if (code == 80 || code == 323 || code == 329 || code == 339 || code == 342 || (code >= 807 && code <= 811))
    return static_cast<UINT>(code);
  if ((code >= 333 && code <= 338) || code == 30006) return IDS_CANNOT_DOWNLOAD;
  return 0;
}

}  // namespace

int PendingError() { return g_pendingError; }
void SetPendingError(int code) { g_pendingError = code; }

bool ReportPendingError() {
  // Cleared before the box opens, so a code set while it is open is not wiped afterwards.
  const int code = g_pendingError;
  g_pendingError = kNoPendingError;
  const bool usb = kSourceKind.transport == Transport::Usb;
  if (code == 600 || (usb && code >= 601 && code <= 603)) return true;
  const UINT message = MessageOf(code);
  if (message != 0) ShowTextBox(nullptr, message, MB_OK | MB_ICONERROR | MB_TOPMOST);
  // Code 335 shows its message on any transport but cancels the transfer only over USB.
  if (code == kPendingCancelled || (usb && message == IDS_CANNOT_CONNECT) || (usb && message == IDS_CANNOT_DOWNLOAD))
    CancelTransfer();
  return false;
}

void ReportDamagedPage() { ShowTextBox(nullptr, IDS_CANNOT_DOWNLOAD, MB_OK | MB_ICONERROR | MB_TOPMOST); }

}  // namespace tavds
