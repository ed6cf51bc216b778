#pragma once

// The device context of the PCL drivers (one per DrvEnablePDEV) and the entries of its life that
// both drivers share: creation with the job's settings and capabilities, the carrying of a job to
// a new context at a reset, and the end of a context.
//
// All memory of a context comes from its allocation chain and is freed with it. What a job owns
// beyond the chain (the output buffer, the layout spool, kodoxl's stream and soft font arrays)
// belongs to one context at a time: a reset hands it to the new context and the old one no longer
// holds it.
#include <cstdint>

#include "pclcommon/band_surface.h"
#include "pclcommon/capabilities.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/output.h"
#include "pclcommon/remembered_commands.h"
#include "pclcommon/settings.h"
#include "platformgdi/ddi.h"

namespace kodoxl {
struct XlStream;
}

namespace pcl {

inline constexpr uint32_t kPdevSignature = 0x5750434C;  // "LCPW" in memory
inline constexpr int32_t kSoftFontSlots = 5;
inline constexpr int32_t kFirstSoftFontId = 0x4000;
inline constexpr WORD kFontMetricsType = 258;  // resource type of the resident fonts' metrics

// The allocation chain: each block starts with a link to the block allocated before it.
struct ChainHead {
  void* newest;
};

// n bytes behind an 8-byte link, zeroed; null when memory runs out.
void* ChainAllocate(ChainHead* head, std::size_t bytes);
// Frees every block, newest first, then the head.
void FreeChain(ChainHead* head);

// A resident font of the context: its metrics resource, the blocks made for it and the advance
// widths of its character codes (rebuilt by each DrvQueryFont).
struct ResidentFont {
  const BYTE* metrics;  // the module's resource, null for a row not loaded
  DWORD metricsSize;
  BYTE* ifiMetrics;    // 2n + 210 bytes, n the face name's length
  BYTE* kerningPairs;  // 6 bytes a kerning pair
  int16_t widths[256];
};

// A TrueType font downloaded as a soft font in the job (kodo5e's text output fills it).
// kodo5e's soft font codes: a slot's downloaded bits and code map cover them all.
inline constexpr std::size_t kSoftFontCodes = 65536;

struct SoftFontSlot {
  uint32_t uniq;
  uint64_t ttUniq;
  uint32_t flags;
  uint32_t glyphCount;
  uint32_t* glyphHandles;
  int32_t emHeight;
  char faceName[81];
  BYTE* downloaded;  // a bit a character code
  uint32_t fontId;
  int16_t cmapKind;
  int16_t* codeOf;
  uint16_t nextWideCode;
  uint16_t nextBitmapCode;
};

// A TrueType font downloaded in a PCL XL job (kodoxl's text output fills it). The slot owns its
// arrays: reusing or clearing it frees them, and a reset moves them to the new context.
struct XlSoftFontSlot {
  uint32_t uniq;
  uint64_t ttUniq;
  uint32_t flags;
  uint32_t glyphCount;
  uint32_t* glyphHandles;  // glyphCount handles
  int32_t emHeight;
  char faceName[81];
  BYTE* downloaded;  // glyphCount bytes of bits
  int16_t cmapKind;
  char downloadName[100];
};

// kodoxl's page working values: set by each page start, read by the drawing code.
struct XlPageFrame {
  RECTL pageBox;    // the logical page on the sheet, in dots
  RECTL originBox;  // its left and top are the page origin of N-up pages
  RECTL borderBox;  // the N-up separator line
  float pageScaleX, pageScaleY;
  int32_t outputPrintableWidth, outputPrintableHeight;  // fit to another paper
  BYTE greySpaceSet;                                    // the grey colour space is set on this sheet
  int32_t lastSolidColor;
};

struct PclPdev {
  uint32_t signature;
  PclDriver driver;
  HANDLE printer;
  ChainHead* allocations;
  uint32_t rasterPresentation;
  int32_t pageCount;  // pages started in the job
  BandSurface band;   // the surface, its size in dots, the engine's device and the band state
  int32_t resolution;
  SIZEL pageSizeMm;
  int32_t logicalPageWidth, logicalPageHeight;
  int16_t paperCode;
  int32_t customLengthMm, customWidthMm;
  WCHAR* documentName;  // from the job's start to its end (malloc)
  BOOL jobStarted;      // between DrvStartDoc and DrvEndDoc
  HPALETTE palette;
  PclDevmode devmode;
  PaperGeometry geometry;   // this context's copy: its custom records are its own
  ResidentFont* fontTable;  // fontCount + 1 entries, entry 0 unused
  int32_t fontCount;
  int32_t residentFontCount;
  int32_t downloadFontCount;
  HMODULE fontModule;
  void* downloadedFonts;  // kSoftFontSlots SoftFontSlot (kodo5e) or XlSoftFontSlot (kodoxl)
  int32_t downloadedFontCapacity;
  int32_t downloadedFontUsed;
  int32_t nextFontSlot;
  int32_t nextSoftFontId;
  PclPaperFrame frame;  // kodo5e: paper size, origin adjustment and printable size of the page
  int32_t patternCache[257];
  uint32_t endSignature;
  int32_t directGrayLevel;
  PclChannel channel;  // kodo5e's output: buffer, route and layout spool
  RememberedCommands remembered;
  kodoxl::XlStream* xlStream;  // kodoxl's output, made at the job's start
  // kodo5e's page frame, set at every page start and read by the drawing entries.
  float pageScale;
  int32_t registrationX, registrationY;
  RECTL nupFrame;
  int32_t inPolygonMode;
  XlPageFrame xlFrame;
  // kodo5e's text drawn as glyph outlines: while active, every path point is moved by the origin
  // of the glyph being drawn (device pixels).
  int32_t glyphOriginActive;
  POINTL glyphOrigin;
};

// The context of a DHPDEV when both its signatures hold, else null.
PclPdev* CheckedPdev(DHPDEV handle);
// The context of a surface's device (dhpdev, else dhsurf), checked.
PclPdev* PdevOfSurface(SURFOBJ* surface);

// Makes a context for the printer with the caller's DEVMODE, filling the engine's GDIINFO and
// DEVINFO (at most the sizes given) and clearing its pattern surfaces. `moduleName` is the
// driver's own module, loaded for the resident fonts' metrics. Null when anything fails, with
// nothing left behind.
PclPdev* EnablePclPdev(PclDriver driver, const char* moduleName, BOOL engineIsV3, const DEVMODEW* devmode,
                       ULONG patternCount, HSURF* patterns, ULONG capsSize, ULONG* caps, ULONG devInfoSize,
                       DEVINFO* devInfo, HANDLE printer);

// Carries the job from old to fresh. False with ERROR_INVALID_PARAMETER when a context fails its
// check (fresh unchanged), false when the copied soft fonts find no memory.
BOOL ResetPclPdev(DHPDEV old, DHPDEV fresh);

// Ends a context: a layout spool it still holds is dropped, the palette deleted, the module
// released and the chain freed. kodoxl ends its stream before.
void DisablePclPdev(DHPDEV handle);

}  // namespace pcl
