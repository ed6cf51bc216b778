// A reset during a job: the application's new settings make a new context, and the job's state
// goes over to it before the old context ends.
#include <cstring>
#include <utility>

#include "pclcommon/pdev.h"
#include "platform/error.h"

namespace pcl {
namespace {

// A copy of `bytes` from `from` in the new context's allocations; null when `from` is.
template <class T>
bool CopyIntoChain(ChainHead* chain, T*& array, std::size_t bytes) {
  if (array == nullptr) return true;
  void* copy = ChainAllocate(chain, bytes);
  if (copy == nullptr) return false;
  std::memcpy(copy, array, bytes);
  array = static_cast<T*>(copy);
  return true;
}

// The used soft font entries. kodo5e's slot arrays live in the old context's allocations, which
// end with it, so the new context gets copies; kodoxl's slots own their arrays, which move.
bool CarrySoftFonts(PclPdev& old, PclPdev& fresh) {
  const int32_t used = old.downloadedFontUsed;
  if (used < 1 || used > kSoftFontSlots) return true;
  if (fresh.driver == PclDriver::kodo5e) {
    auto* to = static_cast<SoftFontSlot*>(fresh.downloadedFonts);
    std::memcpy(to, old.downloadedFonts, sizeof(SoftFontSlot) * used);
    for (int32_t i = 0; i < used; ++i) {
      SoftFontSlot& slot = to[i];
      if (!CopyIntoChain(fresh.allocations, slot.glyphHandles, sizeof(uint32_t) * slot.glyphCount) ||
          !CopyIntoChain(fresh.allocations, slot.downloaded, kSoftFontCodes / 8) ||
          !CopyIntoChain(fresh.allocations, slot.codeOf, sizeof(int16_t) * kSoftFontCodes))
        return false;
    }
  } else {
    auto* from = static_cast<XlSoftFontSlot*>(old.downloadedFonts);
    auto* to = static_cast<XlSoftFontSlot*>(fresh.downloadedFonts);
    for (int32_t i = 0; i < used; ++i) {
      to[i] = from[i];
      from[i] = XlSoftFontSlot{};
    }
    old.downloadedFontUsed = 0;
  }
  fresh.downloadedFontUsed = used;
  fresh.nextFontSlot = old.nextFontSlot;
  fresh.nextSoftFontId = old.nextSoftFontId;
  fresh.downloadedFontCapacity = old.downloadedFontCapacity;
  return true;
}

// The job's output goes over whole: the buffered bytes, the route and the layout spool (kodo5e),
// or the stream that holds them (kodoxl). The old context keeps none of it.
void HandOverOutput(PclPdev& old, PclPdev& fresh) {
  if (fresh.driver == PclDriver::kodo5e) {
    if (fresh.channel.layoutSpool != nullptr) DiscardLayoutSpool(fresh.channel);
    fresh.channel = old.channel;
    fresh.channel.printer = fresh.printer;
    old.channel.layoutSpool = nullptr;
    old.channel.output.count = 0;
  } else {
    // A stream the new context made itself goes to the old one, which ends it.
    std::swap(fresh.xlStream, old.xlStream);
  }
  fresh.jobStarted = old.jobStarted;
  old.jobStarted = FALSE;
}

void CarryCustomSize(const PclPdev& old, PclPdev& fresh) {
  if (old.customLengthMm != 0) fresh.customLengthMm = old.customLengthMm;
  if (old.customWidthMm != 0) fresh.customWidthMm = old.customWidthMm;
}

void TakeOwnPaper(PclPdev& fresh) {
  const DEVMODEW& dm = fresh.devmode.pub;
  fresh.paperCode = dm.dmPaperSize;
  fresh.customLengthMm = dm.dmPaperLength / 10;
  fresh.customWidthMm = dm.dmPaperWidth / 10;
}

}  // namespace

BOOL ResetPclPdev(DHPDEV oldHandle, DHPDEV freshHandle) {
  PclPdev* old = CheckedPdev(oldHandle);
  PclPdev* fresh = CheckedPdev(freshHandle);
  if (old == nullptr || fresh == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CarrySoftFonts(*old, *fresh)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const bool kodo5e = fresh->driver == PclDriver::kodo5e;
  const PclDevmode& od = old->devmode;
  PclDevmode& nd = fresh->devmode;
  const int32_t booklet = od.bookletPrint, reverse = od.reverseOrder, perSheet = od.pagesPerSheet,
                custom = od.customPaper;
  const bool single = perSheet == 1;

  if (kodo5e && nd.duplexMode != 1 && old->pageCount != 0 && custom == 0 && single)
    nd.paperChanged = old->paperCode != nd.pub.dmPaperSize ? 1 : 0;
  if (old->band.surface != nullptr) nd.reverseOrder = reverse;
  if (old->pageCount != 0) {
    nd.pjlJobOpen = od.pjlJobOpen;
    fresh->pageCount = old->pageCount;
  }
  if (perSheet > 1) nd.pagesPerSheet = perSheet;
  if (od.pageBorder != 0 && !single) nd.pageBorder = od.pageBorder;

  if (!single || booklet != 0 || reverse != 0 || custom != 0) {
    const bool carry = !(reverse == 1 && single && booklet == 0 && custom == 0);
    if (carry) {
      if (old->paperCode != 0) fresh->paperCode = old->paperCode;
      nd.duplexMode = od.duplexMode;
      nd.bookletPrint = booklet;
      nd.bookletOption = od.bookletOption;
      if (booklet != 0) nd.bookletPaperCode = od.bookletPaperCode;
      nd.customPaper = custom;
      if (custom != 0) nd.outputPaperCode = od.outputPaperCode;
      const bool orientationGoes = kodo5e ? (!single || nd.duplexMode != 0) : !single;
      if (od.firstPageOrientation != 0 && orientationGoes) {
        nd.firstPageOrientation = od.firstPageOrientation;
        nd.firstPageOrientationSet = od.firstPageOrientationSet;
      }
    } else if (kodo5e) {
      fresh->paperCode = nd.pub.dmPaperSize;
    } else {
      TakeOwnPaper(*fresh);
    }
    if (kodo5e || carry) CarryCustomSize(*old, *fresh);
  } else {
    TakeOwnPaper(*fresh);
  }
  HandOverOutput(*old, *fresh);

  if (fresh->documentName == nullptr) {
    fresh->documentName = old->documentName;
    old->documentName = nullptr;
  }
  if (od.coverPage == 1) {
    nd.coverPage = 1;
    if (od.coverSourceIndex != 0) nd.coverSourceIndex = od.coverSourceIndex;
  }
  if (nd.coverSourceIndex > 6) nd.coverSourceIndex = 1;
  return TRUE;
}

}  // namespace pcl
