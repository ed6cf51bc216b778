// The life of a PCL device context: its allocation chain, its creation and its end.
#include "pclcommon/pdev.h"

#include <cstdlib>
#include <cstring>

#include "pclcommon/font_metrics.h"
#include "pclcommon/resident_fonts.h"
#include "platform/module.h"
#include "platform/module_resource.h"

namespace pcl {
namespace {

// Space in front of each block for the pointer to the block allocated before it; callers get the
// address just after it.
constexpr std::size_t kLinkBytes = 8;

// Loads the metrics of the resident fonts in force and makes each one's blocks.
bool LoadFontTable(PclPdev& pdev, int32_t residentInForce) {
  // Fonts are numbered from 1, as are their metrics resources, so the table has one entry more
  // than the count and entry 0 isn't filled.
  pdev.fontTable =
      static_cast<ResidentFont*>(ChainAllocate(pdev.allocations, sizeof(ResidentFont) * (pdev.fontCount + 1)));
  if (pdev.fontTable == nullptr) return false;
  for (int32_t i = 1; i <= pdev.fontCount; ++i) {
    ResidentFont& entry = pdev.fontTable[i];
    std::size_t faceLength = 0, kernPairs = 0;
    // Only the resident fonts have metrics to read. Later entries keep both sizes at 0 but still
    // get their blocks.
    if (i <= residentInForce) {
      HRSRC found = FindResourceW(pdev.fontModule, MAKEINTRESOURCEW(i), MAKEINTRESOURCEW(kFontMetricsType));
      if (found == nullptr) return false;
      // This points into the loaded module, so the module has to stay loaded as long as the font
      // table is in use.
      entry.metrics = static_cast<const BYTE*>(LockResource(LoadResource(pdev.fontModule, found)));
      entry.metricsSize = SizeofResource(pdev.fontModule, found);
      FontMetrics metrics;
      if (entry.metrics == nullptr || !ReadFontMetrics({entry.metrics, entry.metricsSize}, metrics)) return false;
      faceLength = metrics.faceName.size();
      kernPairs = metrics.etm.etmKernPairs;
      // The advances hold from the start, for a row the engine is never offered.
      RebuildResidentWidths(entry, metrics);
    }
    entry.ifiMetrics = static_cast<BYTE*>(ChainAllocate(pdev.allocations, 2 * faceLength + 210));
    // Without kerning pairs this asks for 0 bytes and still gets a non-null pointer, because the
    // link bytes are allocated in any case. Null therefore means that memory ran out.
    entry.kerningPairs = static_cast<BYTE*>(ChainAllocate(pdev.allocations, 6 * kernPairs));
    if (entry.ifiMetrics == nullptr || entry.kerningPairs == nullptr) return false;
  }
  return true;
}

// Fills the context in order of dependency: the settings first, then the page geometry and device
// data drawn from them, then the fonts. On false the context is partly filled, and EnablePclPdev
// releases it.
bool FillContext(PclPdev& pdev, const char* moduleName, BOOL engineIsV3, const DEVMODEW* devmode, ULONG patternCount,
                 HSURF* patterns, ULONG capsSize, ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo) {
  pdev.signature = pdev.endSignature = kPdevSignature;
  if (!ReadPclSettings(pdev.driver, pdev.printer, devmode, engineIsV3, pdev.devmode)) return false;
  pdev.resolution = pdev.devmode.pub.dmPrintQuality;
  pdev.geometry = PaperGeometryOf(pdev.driver);
  GDIINFO info{};
  const bool kodo5e = pdev.driver == PclDriver::kodo5e;
  if (!FillPclGdiInfo(pdev.driver, pdev.devmode, pdev.geometry, sizeof info, &info, kodo5e ? &pdev.frame : nullptr))
    return false;
  // Copies no more than the caller has room for; a smaller buffer gets the first part of the
  // structure.
  if (caps != nullptr) std::memcpy(caps, &info, std::min<std::size_t>(capsSize, sizeof info));
  pdev.paperCode = pdev.devmode.pub.dmPaperSize;
  pdev.pageSizeMm = {LONG(info.ulHorzSize), LONG(info.ulVertSize)};
  pdev.band.pageWidth = LONG(info.ulHorzRes);
  pdev.band.pageHeight = LONG(info.ulVertRes);
  pdev.band.banding = pdev.devmode.banding != 0;

  pdev.residentFontCount = pdev.devmode.noDeviceFonts != 0 ? 0 : kResidentFontCount;
  pdev.downloadFontCount = 0;
  if (!FillPclDevInfo(pdev.driver, pdev.devmode, pdev.residentFontCount, pdev.downloadFontCount, pdev.palette,
                      devInfoSize, devInfo))
    return false;
  pdev.fontCount = int32_t(ReportedFontCount(pdev.devmode, pdev.residentFontCount, pdev.downloadFontCount));

  pdev.downloadedFontCapacity = kSoftFontSlots;
  pdev.nextSoftFontId = kFirstSoftFontId;
  // The two drivers keep different slot types in the same field, so code that reads it has to go
  // by the driver.
  const std::size_t slot = kodo5e ? sizeof(SoftFontSlot) : sizeof(XlSoftFontSlot);
  pdev.downloadedFonts = ChainAllocate(pdev.allocations, slot * kSoftFontSlots);
  if (pdev.downloadedFonts == nullptr) return false;
  // The drivers have no standard pattern surfaces.
  if (patterns != nullptr)
    for (ULONG i = 0; i < patternCount; ++i) patterns[i] = nullptr;

  pdev.fontModule = platform::LoadLibrary(std::string_view(moduleName));
  if (pdev.fontModule == nullptr) return false;
  // The same count with no download fonts: the entries up to this number have metrics in the
  // module.
  const int32_t residentInForce = int32_t(ReportedFontCount(pdev.devmode, pdev.residentFontCount, 0));
  return LoadFontTable(pdev, residentInForce);
}

// Frees what a context holds outside its chain, then the chain (and the context with it).
void ReleaseContext(PclPdev* pdev, ChainHead* head) {
  // These resources come before the chain because the context that points to them is itself a
  // block on it. The context starts out zeroed, so after a partial FillContext whatever was never
  // set is null here.
  if (pdev != nullptr) {
    if (pdev->channel.layoutSpool != nullptr) DiscardLayoutSpool(pdev->channel);
    if (pdev->palette != nullptr) EngDeletePalette(pdev->palette);
    if (pdev->fontModule != nullptr) FreeLibrary(pdev->fontModule);
    std::free(pdev->documentName);
    // A stale handle must never pass the check.
    pdev->signature = pdev->endSignature = 0;
  }
  FreeChain(head);
}

}  // namespace

// Returns zeroed memory that lives as long as the context. Blocks are not freed one by one;
// FreeChain releases them together.
void* ChainAllocate(ChainHead* head, std::size_t bytes) {
  if (head == nullptr) return nullptr;
  auto* block = static_cast<BYTE*>(std::calloc(1, kLinkBytes + bytes));
  if (block == nullptr) return nullptr;
  // Each new block points to the one before it and becomes the newest, so the chain runs from
  // newest to oldest.
  std::memcpy(block, &head->newest, sizeof(void*));
  head->newest = block;
  return block + kLinkBytes;
}

void FreeChain(ChainHead* head) {
  if (head == nullptr) return;
  void* block = head->newest;
  while (block != nullptr) {
    void* older = nullptr;
    // The link has to be read before its block is freed.
    std::memcpy(&older, block, sizeof(void*));
    std::free(block);
    block = older;
  }
  // The head is a separate allocation and not a block of the chain, so it goes last; the pointer
  // is invalid after the call.
  std::free(head);
}

// Turns an engine handle into a context only if the signature matches in both fields, and gives
// null otherwise. Callers have to test the result.
PclPdev* CheckedPdev(DHPDEV handle) {
  auto* pdev = reinterpret_cast<PclPdev*>(handle);
  if (pdev == nullptr || pdev->signature != kPdevSignature || pdev->endSignature != kPdevSignature) return nullptr;
  return pdev;
}

// Tries the surface's device context handle first, then its surface handle, which may hold the
// context instead.
PclPdev* PdevOfSurface(SURFOBJ* surface) {
  if (surface == nullptr) return nullptr;
  if (PclPdev* pdev = CheckedPdev(surface->dhpdev)) return pdev;
  return CheckedPdev(reinterpret_cast<DHPDEV>(surface->dhsurf));
}

PclPdev* EnablePclPdev(PclDriver driver, const char* moduleName, BOOL engineIsV3, const DEVMODEW* devmode,
                       ULONG patternCount, HSURF* patterns, ULONG capsSize, ULONG* caps, ULONG devInfoSize,
                       DEVINFO* devInfo, HANDLE printer) {
  // The head exists before the context, so that the context can be the first block on its own
  // chain.
  auto* head = static_cast<ChainHead*>(std::calloc(1, sizeof(ChainHead)));
  if (head == nullptr) return nullptr;
  auto* pdev = static_cast<PclPdev*>(ChainAllocate(head, sizeof(PclPdev)));
  // Only the head exists at this point, so freeing the chain is enough.
  if (pdev == nullptr) {
    FreeChain(head);
    return nullptr;
  }
  pdev->driver = driver;
  // DisablePclPdev gets only the handle and finds the chain through this field.
  pdev->allocations = head;
  pdev->printer = printer;
  pdev->band.surfaceFormat = BMF_24BPP;
  if (!FillContext(*pdev, moduleName, engineIsV3, devmode, patternCount, patterns, capsSize, caps, devInfoSize,
                   devInfo)) {
    ReleaseContext(pdev, head);
    return nullptr;
  }
  return pdev;
}

// A handle that fails the check is ignored. Otherwise the context and its chain are gone
// afterwards, and the handle must not be used again.
void DisablePclPdev(DHPDEV handle) {
  PclPdev* pdev = CheckedPdev(handle);
  if (pdev == nullptr) return;
  ReleaseContext(pdev, pdev->allocations);
}

}  // namespace pcl
