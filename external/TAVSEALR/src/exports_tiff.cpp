// TiffEncodeInit/Out/Free: one page of a (multi-page) TIFF file in the caller's file.
#include <memory>

#include "page_coder.h"
#include "platform/export_guard.h"
#include "state_block.h"
#include "tavsealr/tavsealr.h"
#include "tiff_io.h"

namespace tavsealr {
namespace {

// The order of the members matters: the coder is destroyed before io, and its destructor closes
// the TIFF, which still writes through io.
struct TiffPage {
  std::unique_ptr<CallbackIo> io;
  std::unique_ptr<PageCoder> coder;
};

}  // namespace
}  // namespace tavsealr

using namespace tavsealr;

SUITE_EXPORT BOOL TiffEncodeInit(void* state, LONG width, LONG height, LONG /*level*/, DWORD coding, DWORD resolution,
                                 SealrWriteProc write, SealrReadProc read, SealrSeekProc seek, HANDLE file) {
  return platform::GuardExport(
      [&]() -> BOOL {
        if (state == nullptr) return FALSE;
        // The returned page is dropped at once, so a page left from an earlier init is closed
        // here, before the new one looks at the file.
        Take<TiffPage>(state);
        if (write == nullptr || read == nullptr || seek == nullptr) return FALSE;
        auto page = std::make_unique<TiffPage>();
        page->io = std::make_unique<CallbackIo>(write, read, seek, file);
        // Mode "a" makes libtiff link a further directory to those in the file.
        const char* mode = page->io->Size() == 0 ? "w" : "a";
        page->coder = PageCoder::Start(*page->io, mode, PageFormat{width, height, coding, resolution});
        if (!page->coder) return FALSE;
        // Stored last: when Start refuses the page, the block stays free and later calls on it
        // answer FALSE.
        Store(state, std::move(page));
        return TRUE;
      },
      FreeStateOnFailure<TiffPage>(state));
}

SUITE_EXPORT BOOL TiffEncodeOut(void* state, const BYTE* rows, LONG rowCount) {
  return platform::GuardExport(
      [&]() -> BOOL {
        TiffPage* page = ObjectIn<TiffPage>(state);
        if (page == nullptr) return FALSE;
        if (page->coder->Write(rows, rowCount)) return TRUE;
        Take<TiffPage>(state);
        return FALSE;
      },
      FreeStateOnFailure<TiffPage>(state));
}

SUITE_EXPORT BOOL TiffEncodeFree(void* state) {
  return platform::GuardExport(
      [&]() -> BOOL {
        // Take empties the block before the page is finished, so the state is released whether
        // Finish succeeds or not, and a second free call answers FALSE.
        std::unique_ptr<TiffPage> page = Take<TiffPage>(state);
        return page && page->coder->Finish() ? TRUE : FALSE;
      },
      FreeStateOnFailure<TiffPage>(state));
}
