// The exports of both PCL driver modules: the module entries, the engine's function table and the
// entries behind it. Each module brings its own job output (driver_job.h) and its own page, drawing
// and text entries; an export and the table's entry of one name are the same function.
#include <algorithm>
#include <array>
#include <iterator>

#include "driver_job.h"
#ifdef PCL_KODOXL_MODULE
#include "kodoxl_entries.h"
namespace entries = kodoxl_entries;
#else
#include "kodo5e_entries.h"
namespace entries = kodo5e_entries;
#endif
#include "pclcommon/driver_module.h"
#include "pclcommon/pdev_entries.h"
#include "pclcommon/resident_fonts.h"
#include "platform/error.h"

namespace {

using namespace pcl;
using pclmodule::kDriver;

// One instance for the whole module: the loader entry stores the instance handle, and enabling,
// context creation, font trees and disabling all work from this same state rather than from a
// context.
PclModuleState module{};

constexpr ULONG kDitherHalftone = 2;  // the engine halftones every colour

// Not exported, so the engine reaches it through the function table alone. The answer is the same
// for any colour, and the result buffer is left unwritten.
ULONG DitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return kDitherHalftone; }

}  // namespace

SUITE_EXPORT BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) module.instance = instance;
  return TRUE;
}

// The context pointer itself becomes the handle the engine hands back to the later entries. The
// engine's own device handle is not used here; it arrives with DrvCompletePDEV.
SUITE_EXPORT DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                                  ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  return reinterpret_cast<DHPDEV>(EnablePclPdev(kDriver, pclmodule::kModuleName, module.engineIsV3, pdm, cPat,
                                                phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, hDriver));
}

SUITE_EXPORT void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) { CompletePclPdev(dhpdev, hdev); }

// The module's hook runs after the shared state has moved over, because it works on the new
// context. When the shared reset fails, the hook is not called and the engine gets FALSE.
SUITE_EXPORT BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  if (!ResetPclPdev(dhpdevOld, dhpdevNew)) return FALSE;
  return pclmodule::JobHandedOver(*CheckedPdev(dhpdevNew));
}

// The job's output is dropped first, while the context that holds it still exists. A handle that
// yields no context is ignored.
SUITE_EXPORT void DrvDisablePDEV(DHPDEV dhpdev) {
  PclPdev* pdev = CheckedPdev(dhpdev);
  if (pdev == nullptr) return;
  pclmodule::DropJob(*pdev);
  DisablePclPdev(dhpdev);
}

SUITE_EXPORT HSURF DrvEnableSurface(DHPDEV dhpdev) { return EnablePclSurface(dhpdev); }

SUITE_EXPORT void DrvDisableSurface(DHPDEV dhpdev) { DisablePclSurface(dhpdev); }

// The surface leads to the context; without one the job is refused before the module's code is
// entered. The engine's job number is not passed on.
SUITE_EXPORT BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD) {
  PclPdev* pdev = PdevOfSurface(pso);
  return pdev != nullptr && pclmodule::StartJob(*pdev, pwszDocName);
}

// The flag test gives a plain bool: with ED_ABORTDOC set the job counts as abandoned, and kodo5e
// then closes its output without writing end commands.
SUITE_EXPORT BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  PclPdev* pdev = PdevOfSurface(pso);
  return pdev != nullptr && pclmodule::EndJob(*pdev, (fl & ED_ABORTDOC) != 0);
}

SUITE_EXPORT BOOL DrvStartPage(SURFOBJ* pso) { return entries::StartPage(pso); }

SUITE_EXPORT BOOL DrvSendPage(SURFOBJ* pso) { return entries::SendPage(pso); }

SUITE_EXPORT BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl) { return StartPclBanding(pso, pptl); }

// The shared banding code receives DrvSendPage as a pointer, so it can reach the page end of
// whichever module it was built into.
SUITE_EXPORT BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) { return NextPclBand(pso, pptl, &DrvSendPage); }

SUITE_EXPORT BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                            ROP4 rop4) {
  return entries::BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

// The mask, colour adjustment, halftone origin and stretch mode stop here, so both modules'
// entries work from the surfaces, clip, translation and rectangles alone.
SUITE_EXPORT BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG) {
  return entries::StretchBlt(psoDest, psoSrc, pco, pxlo, prclDest, prclSrc);
}

SUITE_EXPORT BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                              POINTL* pptlSrc) {
  return entries::CopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

SUITE_EXPORT BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                            RECTL* prclBounds, MIX mix) {
  return entries::LineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

// The brush origin is not handed on, here or in the two fill entries below.
SUITE_EXPORT BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL*,
                                LINEATTRS* plineattrs, MIX mix) {
  return entries::StrokePath(pso, ppo, pco, pxo, pbo, plineattrs, mix);
}

SUITE_EXPORT BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX mix,
                              FLONG flOptions) {
  return entries::FillPath(pso, ppo, pco, pbo, mix, flOptions);
}

SUITE_EXPORT BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                       LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL*, MIX mix, FLONG flOptions) {
  return entries::StrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, mix, flOptions);
}

SUITE_EXPORT BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo,
                                  ULONG iHatch) {
  return entries::RealizeBrush(pbo, psoTarget, psoPattern, pxlo, iHatch);
}

SUITE_EXPORT BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                             RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
  return entries::TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, mix);
}

// A resident font is found by its face number alone; the file argument is ignored and the engine's
// id is left unwritten.
SUITE_EXPORT IFIMETRICS* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR*) {
  return QueryResidentFont(dhpdev, iFace);
}

// The glyph set comes from the module state, so it is shared by the contexts instead of being
// built for each.
SUITE_EXPORT PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR*) {
  return QueryResidentFontTree(dhpdev, iFace, iMode, module.glyphSet);
}

SUITE_EXPORT LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                                   ULONG cjSize) {
  return QueryResidentFontData(dhpdev, pfo, iMode, hg, pgd, pv, cjSize);
}

// The engine is told to keep glyphs as bitmaps, whatever the font or context.
SUITE_EXPORT ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

namespace {

// The step through void (*)() is the neutral function type compilers accept without a mismatch
// warning. The real signature is lost in the cast, so each index must be paired with the function
// the engine expects there.
template <class Function>
PFN Entry(Function function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The table in the engine's order; kodoxl offers no DrvDitherColor.
const std::array<DRVFN, 26> kAllEntries = {{
    {INDEX_DrvEnablePDEV, Entry(&DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, Entry(&DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, Entry(&DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Entry(&DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Entry(&DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(&DrvDisableSurface)},
    {INDEX_DrvTextOut, Entry(&DrvTextOut)},
    {INDEX_DrvQueryFont, Entry(&DrvQueryFont)},
    {INDEX_DrvQueryFontTree, Entry(&DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, Entry(&DrvQueryFontData)},
    {INDEX_DrvGetGlyphMode, Entry(&DrvGetGlyphMode)},
    {INDEX_DrvSendPage, Entry(&DrvSendPage)},
    {INDEX_DrvStartPage, Entry(&DrvStartPage)},
    {INDEX_DrvStartDoc, Entry(&DrvStartDoc)},
    {INDEX_DrvEndDoc, Entry(&DrvEndDoc)},
    {INDEX_DrvBitBlt, Entry(&DrvBitBlt)},
    {INDEX_DrvStretchBlt, Entry(&DrvStretchBlt)},
    {INDEX_DrvCopyBits, Entry(&DrvCopyBits)},
    {INDEX_DrvLineTo, Entry(&DrvLineTo)},
    {INDEX_DrvStrokePath, Entry(&DrvStrokePath)},
    {INDEX_DrvFillPath, Entry(&DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Entry(&DrvStrokeAndFillPath)},
    {INDEX_DrvDitherColor, Entry(&DitherColor)},
    {INDEX_DrvRealizeBrush, Entry(&DrvRealizeBrush)},
    {INDEX_DrvStartBanding, Entry(&DrvStartBanding)},
    {INDEX_DrvNextBand, Entry(&DrvNextBand)},
}};

// A plain array with its own count, because DrvEnableDriver passes on a pointer and a length. The
// array must be at least as long as kAllEntries, since MakeTable does not check the bound.
struct Table {
  DRVFN entries[26];
  ULONG count;
};

// Copies the entries in order and closes the gap a skipped one leaves: kodo5e gets all 26, kodoxl
// 25 with the last slot zero. This runs during static initialisation, so kDriver must be
// initialised with a constant, as kodo5e's is; otherwise it could be read before it has its value.
Table MakeTable() {
  Table table{};
  for (const DRVFN& entry : kAllEntries)
    if (kDriver == PclDriver::kodo5e || entry.iFunc != INDEX_DrvDitherColor) table.entries[table.count++] = entry;
  return table;
}

// Defined after kAllEntries so that the source is ready when the copy is made. It has static
// lifetime and is not const because DRVENABLEDATA refers to the table through a plain DRVFN
// pointer.
Table table = MakeTable();

}  // namespace

// Hands the engine the filtered table with its real count, so an unused last slot is not
// announced.
SUITE_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  return EnablePclDriver(module, iEngineVersion, cj, pded, table.entries, table.count);
}

SUITE_EXPORT void DrvDisableDriver() { DisablePclDriver(module); }

// Uses neither the module state nor a context, only the caller's buffer, so it does not depend on
// DrvEnableDriver having run.
SUITE_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, DWORD* pcbNeeded) {
  return QueryPclDriverInfo(dwMode, pBuffer, cbBuf, pcbNeeded);
}

// The signatures the engine calls.
static_assert(std::is_same_v<decltype(&DrvEnableDriver), PFN_DrvEnableDriver>);
// Entry casts the types away, so a wrong parameter list in the table would still build and go
// wrong only when called. These checks stop the build instead for the functions they name; an
// entry without one has to be compared by hand when its signature changes.
static_assert(std::is_same_v<decltype(&DrvEnablePDEV), PFN_DrvEnablePDEV>);
static_assert(std::is_same_v<decltype(&DrvResetPDEV), PFN_DrvResetPDEV>);
static_assert(std::is_same_v<decltype(&DrvStrokeAndFillPath), PFN_DrvStrokeAndFillPath>);
static_assert(std::is_same_v<decltype(&DrvTextOut), PFN_DrvTextOut>);
static_assert(std::is_same_v<decltype(&DrvQueryFontData), PFN_DrvQueryFontData>);
static_assert(std::is_same_v<decltype(&DrvRealizeBrush), PFN_DrvRealizeBrush>);
