/*
 * Runs the queue of pages that go to the application, document by document. DownloadSelected
 * queues the first document and readies its first page; AdvanceTransfer then moves on a page at a
 * time and, through StartNextDocument, to the next selected document. PreparePage fetches and
 * converts each page into memory. They share g_queue and the browser's current document, and a
 * pagesRemaining of 0 marks the end, whether by completion, failure or cancelling.
 * DeleteAfterDownloadIfLast has to run before AdvanceTransfer, which may already change both.
 */
#include "twain_datasource/transfer_queue.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "twain_datasource/box_browser.h"
#include "twain_datasource/capabilities.h"
#include "twain_datasource/page_bitmap.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/page_convert.h"
#include "twain_datasource/progress.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/source_ui.h"

namespace tavds {
namespace {

// The range includes both ends, and pagesRemaining counts the current page too: pages 2 to 4 start
// with currentPage 2, lastPage 4 and pagesRemaining 3.
struct Queue {
  int currentPage = 0;
  int lastPage = 0;
  int pagesRemaining = 0;
  int rangeCount = 0;
  bool damaged = false;  // a page of the current document came damaged: it stays on the device
};
Queue g_queue;
MemoryTransferPosition g_memory;

// The wait between the last page of a document and its deletion, so the device has finished
// sending it.
constexpr auto kDeleteDelay = std::chrono::milliseconds(100);

// The pixel type choice as ICAP_PIXELTYPE for a document.
TW_UINT16 PixelTypeFor(const ScanBoxDocumentEntry& document) {
  switch (Browser().Choices().PixelType()) {
    case kPixelBw:
      return TWPT_BW;
    case kPixelGray:
      return TWPT_GRAY;
    case kPixelColor:
      return TWPT_RGB;
    default:
      return document.imageFormat != 0 ? TWPT_RGB : TWPT_BW;
  }
}

// The progress total: every selected document with pages, by its range.
int TotalPages() {
  const BoxBrowser& browser = Browser();
  const bool allPages = browser.Choices().values[1] == kPageAll;
  const ScanBoxDocumentEntry* current = browser.Document(browser.CurrentDocument());
  int total = 0;
  for (int item : browser.Selection()) {
    const ScanBoxDocumentEntry* document = browser.Document(item);
    if (!document || document->pages == 0) continue;
    total += allPages ? static_cast<int>(document->pages)
                      : browser.RangeOf(current ? static_cast<int>(current->pages) : 1).count;
  }
  // The queued range is the least total, so progress has pages to count even when the selection
  // adds none. QueueDocument must therefore have run first.
  return std::max(total, g_queue.rangeCount);
}

// Makes `item` the current document with its range queued; false for no document with pages.
bool QueueDocument(int item) {
  BoxBrowser& browser = Browser();
  const ScanBoxDocumentEntry* document = browser.Document(item);
  if (!document || document->pages == 0) return false;
  // The check above comes first, so a refused item leaves the current document and the queue as
  // they were. PreparePage later finds its document through this setting.
  browser.SetCurrentDocument(item);
  const PageRange range = browser.RangeOf(static_cast<int>(document->pages));
  g_queue.currentPage = range.first;
  g_queue.lastPage = range.last;
  g_queue.rangeCount = range.count;
  g_queue.pagesRemaining = range.count;
  g_queue.damaged = false;
  return true;
}

}  // namespace

bool DownloadSelected() {
  BoxBrowser& browser = Browser();
  // While a page file is held, its document goes first; otherwise the first selected document with
  // pages is taken.
  int item = !CurrentPageFile().empty() ? browser.CurrentDocument() : -1;
  if (item < 0) {
    for (int selected : browser.Selection()) {
      const ScanBoxDocumentEntry* document = browser.Document(selected);
      if (document && document->pages > 0) {
        item = selected;
        break;
      }
    }
  }
  const ScanBoxDocumentEntry* document = browser.Document(item);
  if (!document || document->pages == 0) return false;
  browser.ClampFields(static_cast<int>(document->pages));
  QueueDocument(item);
  EnableApplicationWindow(State().dialog, false);
  SetFeederEnabled(true);
  StartProgress(State().dialog, TotalPages());
  // The first page is made ready before the application is told of a transfer. If that fails, the
  // queue is emptied and the source asks to be closed, unless a close was already requested.
  if (!PreparePage(g_queue.currentPage)) {
    g_queue.pagesRemaining = 0;
    if (!State().closeRequested) NotifyCloseDSReq();
    return false;
  }
  NotifyXferReady();
  return true;
}

// False means no document, a failed fetch or a failed conversion; callers then give up the rest of
// the document's queue.
bool PreparePage(int page) {
  const ScanBoxDocumentEntry* document = Browser().Document(Browser().CurrentDocument());
  if (!document || !GetBoxFile(document->fileId, page)) return false;
  StepProgress();
  SetCurrentPixelType(PixelTypeFor(*document));
  const BoxBrowser& browser = Browser();
  const ConversionTargets targets = CurrentConversionTargets(
      browser.convertResolution, browser.Choices().values[7] == 1, browser.paperWidth, browser.paperHeight);
  PageImageInfo info;
  // The page is handed over from memory: no bitmap file is written for a transfer. The page before
  // goes first, so that the source holds only the page it prepares.
  ReleaseCurrentRows();
  const auto convert = document->imageFormat != 0 ? ConvertJpegPageToBitmap : ConvertTiffPageToBitmap;
  const bool converted = convert(CurrentPageFile(), 1, &targets, info, PageOutput::Memory);
  if (!converted) return false;
  // A damaged page is still transferred. The flag stays set until QueueDocument runs again, so
  // damage on page 2 of 3 still counts when page 3 is done.
  if (info.damaged) g_queue.damaged = true;
  StepProgress();
  return true;
}

void AdvanceTransfer() {
  ForgetCurrentPageFile();
  // Cancelling ends the whole selection, as no next document is looked for. A page that merely
  // fails gives up its own document, and the next one is tried.
  if (ProgressCancelled()) {
    g_queue.pagesRemaining = 0;
  } else {
    ++g_queue.currentPage;
    --g_queue.pagesRemaining;
    if (g_queue.pagesRemaining <= 0 || g_queue.currentPage > g_queue.lastPage) {
      StartNextDocument();
    } else if (!PreparePage(g_queue.currentPage)) {
      g_queue.pagesRemaining = 0;
      StartNextDocument();
    }
  }
  FreeDib();
  ResetMemoryTransfer();
}

void StartNextDocument() {
  g_queue.pagesRemaining = 0;
  const BoxBrowser& browser = Browser();
  std::vector<int> selection = browser.Selection();
  std::sort(selection.begin(), selection.end());
  // Finds the smallest selected item above the current one in a sorted copy: with 9, 2 and 5
  // selected and 5 current, that is 9. After 9 nothing follows, and pagesRemaining stays 0.
  const auto next = std::upper_bound(selection.begin(), selection.end(), browser.CurrentDocument());
  if (next == selection.end() || !QueueDocument(*next)) return;
  if (!PreparePage(g_queue.currentPage)) g_queue.pagesRemaining = 0;
}

void DeleteAfterDownloadIfLast() {
  if (g_queue.currentPage != g_queue.lastPage) return;
  platform::SystemClock().SleepFor(kDeleteDelay);
  if (Browser().Choices().DeleteAfterDownload() == 0 || !kSourceKind.boxTransport || g_queue.damaged) return;
  Browser().DeleteDocument(kSourceKind.boxTransport(), Browser().CurrentDocument());
}

void CancelTransferQueue() {
  FreeDib();
  ResetMemoryTransfer();
  g_queue.pagesRemaining = 0;
}

// Unlike CancelTransferQueue, this also asks for the source to be closed, unless a close was
// already requested.
void CancelTransfer() {
  CancelTransferQueue();
  if (!State().closeRequested) NotifyCloseDSReq();
}

bool PagesRemain() { return g_queue.pagesRemaining > 0; }
int CurrentQueuePage() { return g_queue.currentPage; }

MemoryTransferPosition& MemoryPosition() { return g_memory; }

void ResetMemoryTransfer(bool remove) {
  // The file is closed before it is removed, since Windows may refuse to delete an open one. The
  // pointer is afterwards just tested for null, and the reset at the end clears it, so a second
  // call does not close it again.
  if (g_memory.file) std::fclose(g_memory.file);
  if (remove && g_memory.file) std::remove(CurrentBitmap().path.c_str());
  if (remove && g_memory.inMemory) ReleaseCurrentRows();
  g_memory = MemoryTransferPosition{};
}

}  // namespace tavds
