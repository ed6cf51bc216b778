// FaxEncodeInit/Out/Free: one page of bare T.6 data. The page is coded as the one strip of a TIFF
// whose strip bytes alone reach the caller's file, as they are coded; the TIFF around them is
// never written.
#include <memory>

#include "page_coder.h"
#include "platform/export_guard.h"
#include "state_block.h"
#include "tavsealr/tavsealr.h"
#include "tiff_io.h"

namespace tavsealr {
namespace {

struct FaxPage {
  FaxPage(SealrWriteProc write, HANDLE file) : io(write, file) {}
  ~FaxPage() {
    io.Stop();  // what closing the TIFF writes never reaches the caller's file
    coder.reset();
  }
  StripIo io;
  std::unique_ptr<PageCoder> coder;
};

}  // namespace
}  // namespace tavsealr

using namespace tavsealr;

SUITE_EXPORT BOOL FaxEncodeInit(void* state, LONG width, LONG height, LONG /*level*/, DWORD /*coding*/,
                                DWORD resolution, SealrWriteProc write, SealrReadProc /*read*/, SealrSeekProc /*seek*/,
                                HANDLE file) {
  return platform::GuardExport(
      [&]() -> BOOL {
        if (state == nullptr) return FALSE;
        Take<FaxPage>(state);
        if (write == nullptr) return FALSE;
        auto page = std::make_unique<FaxPage>(write, file);
        // This coder writes T.6 whatever the coding asks: the page header says MMR.
        page->coder = PageCoder::Start(page->io, "w", PageFormat{width, height, TAVSEALR_CODING_MMR, resolution});
        if (!page->coder) return FALSE;
        page->io.Forward();  // the header is out (and dropped): what follows is the strip
        Store(state, std::move(page));
        return TRUE;
      },
      FreeStateOnFailure<FaxPage>(state));
}

SUITE_EXPORT BOOL FaxEncodeOut(void* state, const BYTE* rows, LONG rowCount) {
  return platform::GuardExport(
      [&]() -> BOOL {
        FaxPage* page = ObjectIn<FaxPage>(state);
        if (page == nullptr) return FALSE;
        if (page->coder->Write(rows, rowCount)) return TRUE;
        Take<FaxPage>(state);
        return FALSE;
      },
      FreeStateOnFailure<FaxPage>(state));
}

SUITE_EXPORT BOOL FaxEncodeFree(void* state) {
  return platform::GuardExport(
      [&]() -> BOOL {
        std::unique_ptr<FaxPage> page = Take<FaxPage>(state);
        std::uint64_t offset = 0, count = 0;
        if (!page || !page->coder->CompleteData(offset, count)) return FALSE;
        page->io.Stop();  // the directory that closing writes stays here
        return page->io.Forwarded(offset, count) ? TRUE : FALSE;
      },
      FreeStateOnFailure<FaxPage>(state));
}
