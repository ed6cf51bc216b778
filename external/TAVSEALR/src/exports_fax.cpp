// FaxEncodeInit/Out/Free: one page of bare T.6 data. The page is coded into a TIFF in memory;
// its one strip is the T.6 data, which goes to the caller's file at the end.
#include <memory>
#include <vector>

#include "page_coder.h"
#include "platform/export_guard.h"
#include "state_block.h"
#include "tavsealr/tavsealr.h"
#include "tiff_io.h"

namespace tavsealr {
namespace {

struct FaxPage {
  MemoryIo memory;
  std::unique_ptr<PageCoder> coder;
  SealrWriteProc write = nullptr;
  HANDLE file = nullptr;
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
        auto page = std::make_unique<FaxPage>();
        page->write = write;
        page->file = file;
        // Room for a coded page of ordinary content, so the buffer seldom grows.
        if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide)
          page->memory.Reserve((static_cast<std::size_t>(width) + 7) / 8 * static_cast<std::size_t>(height) / 2);
        // This coder writes T.6 whatever the coding asks: the page header says MMR.
        page->coder = PageCoder::Start(page->memory, "w", PageFormat{width, height, TAVSEALR_CODING_MMR, resolution});
        if (!page->coder) return FALSE;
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
        if (!page || !page->coder->Finish(&offset, &count)) return FALSE;
        const std::vector<BYTE>& bytes = page->memory.Bytes();
        if (offset > bytes.size() || count > bytes.size() - offset || count > 0xFFFFFFFFu) return FALSE;
        return count == 0 || page->write(page->file, bytes.data() + offset, static_cast<DWORD>(count)) ? TRUE : FALSE;
      },
      FreeStateOnFailure<FaxPage>(state));
}
