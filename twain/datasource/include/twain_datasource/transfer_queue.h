#pragma once

// The transfer queue: the pages of the selected documents of the box browser, each prepared in
// turn (downloaded, decoded, converted) and handed to the application by one of the image
// transfers. The application sees the queue through DAT_PENDINGXFERS only.
#include <cstdio>

#include "platform/twain.h"

namespace tavds {

// Starts a download of the browser's current or selected documents (the Download button and the
// unattended download): the first page prepared, then MSG_XFERREADY; a page that cannot be
// prepared sends MSG_CLOSEDSREQ. False when nothing was started or the first page failed.
bool DownloadSelected();

// Prepares one page of the current document as the current image; false when it fails (already
// reported).
bool PreparePage(int page);

// After each delivered image: the next page, or the next selected document, or the queue ends.
void AdvanceTransfer();

// The next selected document after the current one becomes current with its first page
// prepared; none, or one that fails, leaves the queue empty.
void StartNextDocument();

// Whether the last delivered page ended the current document's range; after a delay, deletes the
// document on the device when the user chose delete after download and none of its pages came
// damaged.
void DeleteAfterDownloadIfLast();

// Empties the queue without a notice (MSG_CLOSEDS); CancelTransfer also asks to be closed.
void CancelTransferQueue();
void CancelTransfer();
bool PagesRemain();
// The page number of the page prepared last.
int CurrentQueuePage();

// The memory transfer's source (the current image's rows in memory, or its open bitmap file) and
// position.
struct MemoryTransferPosition {
  TW_UINT32 bytesPerRow = 0;
  TW_UINT32 bytesRemaining = 0;
  TW_UINT32 rowsDelivered = 0;
  std::FILE* file = nullptr;  // the current bitmap file, open from the first strip to the last
  bool inMemory = false;      // the rows come from the current image held in memory
};
MemoryTransferPosition& MemoryPosition();
// Closes the open bitmap file and resets the position; with `remove`, the delivered image's file
// is removed or its rows in memory freed.
void ResetMemoryTransfer(bool remove = false);

}  // namespace tavds
