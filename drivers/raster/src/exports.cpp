// The driver's exports: the module handle, the DDI table and the driver's kind. Both builds of the
// driver have these exports; the fax build is compiled with QX71X_FAX_BUILD.
#include <cstring>

#include "build_column.h"
#include "entries.h"
#include "pdev.h"
#include "platform/error.h"
#include "qx71xpgd/qx71xpgd.h"

namespace {

using namespace qx71xpgd;

HINSTANCE moduleHandle = nullptr;

#ifdef QX71X_FAX_BUILD
constexpr DriverBuild kBuild = DriverBuild::Fax;
#else
constexpr DriverBuild kBuild = DriverBuild::Printer;
#endif

// The build is chosen as the module loads, before any entry runs.
[[maybe_unused]] const bool buildSelected = (SelectBuild(kBuild), true);

template <class Function>
PFN Entry(Function function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The table in the engine's order; the entries under the driver lock take it themselves.
DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, Entry(&EnablePdev)},
    {INDEX_DrvCompletePDEV, Entry(&CompletePdev)},
    {INDEX_DrvDisablePDEV, Entry(&DisablePdev)},
    {INDEX_DrvEnableSurface, Entry(&EnableSurface)},
    {INDEX_DrvDisableSurface, Entry(&DisableSurface)},
    {INDEX_DrvStartDoc, Entry(&StartDoc)},
    {INDEX_DrvEndDoc, Entry(&EndDoc)},
    {INDEX_DrvStartPage, Entry(&StartPage)},
    {INDEX_DrvSendPage, Entry(&SendPage)},
    {INDEX_DrvCopyBits, Entry(&CopyBits)},
    {INDEX_DrvStrokePath, Entry(&StrokePath)},
    {INDEX_DrvTextOut, Entry(&TextOut)},
    {INDEX_DrvResetPDEV, Entry(&ResetPdev)},
    {INDEX_DrvBitBlt, Entry(&BitBlt)},
    {INDEX_DrvStretchBlt, Entry(&StretchBlt)},
    {INDEX_DrvDitherColor, Entry(&DitherColor)},
    {INDEX_DrvRealizeBrush, Entry(&RealizeBrush)},
    {INDEX_DrvFillPath, Entry(&FillPath)},
    {INDEX_DrvStrokeAndFillPath, Entry(&StrokeAndFillPath)},
    {INDEX_DrvPaint, Entry(&Paint)},
    {INDEX_DrvEscape, Entry(&Escape)},
    {INDEX_DrvDrawEscape, Entry(&DrawEscape)},
    {INDEX_DrvStartBanding, Entry(&StartBanding)},
    {INDEX_DrvNextBand, Entry(&NextBand)},
    {INDEX_DrvSetPalette, Entry(&SetPalette)},
};
static_assert(std::size(kTable) == 25);

}  // namespace

SUITE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD, LPVOID) {
  // Thread notifications do not exist here; the instance names the driver's folder.
  moduleHandle = instance;
  return TRUE;
}

SUITE_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < DDI_DRIVER_VERSION_NT5 || cj < sizeof(DRVENABLEDATA) || pded == nullptr) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  pded->c = static_cast<ULONG>(std::size(kTable));
  pded->pdrvfn = kTable;
  std::lock_guard guard(DriverLock());
  ClearJobState();
  return TRUE;
}

SUITE_EXPORT void DrvDisableDriver() {
  std::lock_guard guard(DriverLock());
  ClearJobState();
}

SUITE_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, DWORD* pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded != nullptr) *pcbNeeded = sizeof(DWORD);
  if (pBuffer == nullptr || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const DWORD userMode = 1;
  std::memcpy(pBuffer, &userMode, sizeof userMode);
  return TRUE;
}
