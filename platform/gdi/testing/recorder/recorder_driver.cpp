// A printer graphics driver that writes one line per call and draws with the engine into a
// 24 bpp page (or band) bitmap of its own; it fails the calls it is told to.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/account.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platformgdi/driver_entries.h"
#include "platformgdi_testing/recorder.h"
#include "recorder_fonts.h"
#include "recorder_state.h"

using recorder::Clip;
using recorder::Hex;
using recorder::Path;
using recorder::Point;
using recorder::Rect;
using recorder::Surface;
using recorder::Write;

namespace {

// The state of one enabled device, reached through the DHPDEV handle from EnablePDEV until
// DisablePDEV deletes it. The settings are a copy, so configuring the recorder again does not
// change the page size or band height of a device already enabled.
struct Pdev {
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF hsurf = nullptr;
  HPALETTE palette = nullptr;
  recorder::Settings settings;
  // The surface's pvBits points into this vector, so it must not be resized while the surface
  // exists; StartPage and NextBand refill it in place.
  std::vector<BYTE> bits;
  // Top of the current band in page pixels, moved on by NextBand.
  LONG bandTop = 0;
  int pagesSaved = 0;
  std::unique_ptr<recorder::DeviceFontTable> fonts;
};

Pdev* PdevOf(SURFOBJ* pso) { return pso ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr; }

std::string Text(LPCWSTR text) { return text ? platform::WideToUtf8(std::u16string(text)) : "null"; }

// Asks the engine at the moment of the call, so a line shows whether the job had been aborted by
// then.
std::string Aborted(SURFOBJ* pso) { return EngCheckAbort(pso) ? " aborted" : ""; }

DHPDEV EnablePDEV(DEVMODEW* pdm, LPWSTR address, ULONG cPat, HSURF* patterns, ULONG cjCaps, ULONG* caps,
                  ULONG cjDevInfo, DEVINFO* devInfo, HDEV, LPWSTR deviceName, HANDLE printer) {
  const recorder::Settings& settings = recorder::Current();
  std::string details = "address=\"" + Text(address) + "\" device=\"" + Text(deviceName) +
                        "\" patterns=" + std::to_string(cPat) + " printer=" + (printer ? "yes" : "no");
  if (pdm) details += " dm=\"" + Text(pdm->dmDeviceName) + "\" orientation=" + std::to_string(pdm->dmOrientation);
  if (pdm && settings.devmodeFields)
    details += platform::Format(" paper=%d copies=%d resolution=%dx%d", pdm->dmPaperSize, pdm->dmCopies,
                                pdm->dmPrintQuality, pdm->dmYResolution);
  // Write records the line and answers true when this entry is set to fail. The test comes before
  // anything is allocated, so the early return leaves nothing to free.
  if (Write("DrvEnablePDEV", details)) return nullptr;
  if (patterns) std::memset(patterns, 0, cPat * sizeof(HSURF));
  auto pdev = std::make_unique<Pdev>();
  pdev->printer = printer;
  pdev->settings = settings;
  // Orientation 2 is landscape. Only the device's own copy is swapped, so the shared settings stay
  // as configured for the next device.
  if (pdm && pdm->dmOrientation == 2) std::swap(pdev->settings.width, pdev->settings.height);
  GDIINFO info{};
  info.ulVersion = 0x400;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzRes = ULONG(pdev->settings.width);
  info.ulVertRes = ULONG(pdev->settings.height);
  // Pixels to millimetres at 25.4 mm an inch, in whole numbers: 400 pixels at 100 dpi give 400 *
  // 254 / 1000 = 101. Multiplying first keeps the precision that dividing first would lose.
  info.ulHorzSize = ULONG(pdev->settings.width * 254 / (pdev->settings.dpi * 10));
  info.ulVertSize = ULONG(pdev->settings.height * 254 / (pdev->settings.dpi * 10));
  info.cBitsPixel = 24;
  info.cPlanes = 1;
  info.ulNumColors = 0xFFFFFFFF;
  info.ulLogPixelsX = info.ulLogPixelsY = ULONG(pdev->settings.dpi);
  info.ulAspectX = info.ulAspectY = ULONG(pdev->settings.dpi);
  // The diagonal of the two equal resolutions, dpi times the square root of 2: 100 dpi gives 141.
  info.ulAspectXY = ULONG(pdev->settings.dpi * 1414 / 1000);
  info.xStyleStep = info.yStyleStep = 1;
  info.denStyleStep = pdev->settings.dpi / 25;
  info.szlPhysSize = {pdev->settings.width, pdev->settings.height};
  // Copies no more than the caller has room for, so a caller with a shorter structure gets its
  // leading fields.
  std::memcpy(caps, &info, std::min<std::size_t>(cjCaps, sizeof info));
  DEVINFO dev{};
  dev.flGraphicsCaps = GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_OPAQUERECT | GCAPS_GEOMETRICWIDE;
  if (pdev->settings.strike) dev.flGraphicsCaps |= GCAPS_HORIZSTRIKE;
  if (pdev->settings.deviceFonts) {
    pdev->fonts = std::make_unique<recorder::DeviceFontTable>();
    // The number of faces announced here is what leads the engine to ask for them through
    // DrvQueryFont; without the setting it stays 0 and fonts stays null, which the font entries
    // test for.
    dev.cFonts = pdev->fonts->Count();
  }
  dev.iDitherFormat = BMF_24BPP;
  pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  dev.hpalDefault = pdev->palette;
  std::memcpy(devInfo, &dev, std::min<std::size_t>(cjDevInfo, sizeof dev));
  // Ownership passes to the handle here; DisablePDEV takes it back and deletes it.
  return reinterpret_cast<DHPDEV>(pdev.release());
}

void CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Write("DrvCompletePDEV", "");
  // EnableSurface needs this handle to associate its surface, so this call has to come first.
  reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

// The surface must already be gone through DisableSurface, since its pixels live in the Pdev
// deleted here.
void DisablePDEV(DHPDEV dhpdev) {
  Write("DrvDisablePDEV", "");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  EngDeletePalette(pdev->palette);
  delete pdev;
}

HSURF EnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  const recorder::Settings& s = pdev->settings;
  // When banding, the bitmap holds a single band and is used again for each one; otherwise it
  // holds the whole page.
  const LONG height = s.band > 0 ? s.band : s.height;
  if (Write("DrvEnableSurface", std::to_string(s.width) + "x" + std::to_string(height) + " hooks=" + Hex(s.hooks) +
                                    (s.band > 0 ? " banding" : "")))
    return nullptr;
  // Rows of 3 bytes a pixel are padded to a multiple of 4: a width of 401 gives 1203 bytes, stored
  // as 1204. SavePage computes the same stride and must stay in step.
  const LONG stride = (s.width * 3 + 3) / 4 * 4;
  pdev->bits.assign(std::size_t(stride) * std::size_t(height), 0xFF);
  pdev->hsurf = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), {s.width, height}, BMF_24BPP);
  if (pdev->hsurf == nullptr) return nullptr;
  SURFOBJ* so = EngLockSurface(pdev->hsurf);
  // Gives the device surface the driver's own memory, so the engine can draw on it directly. With
  // a positive stride, the first byte of the buffer is also the first scan line, which BMF_TOPDOWN
  // states.
  so->pvBits = so->pvScan0 = pdev->bits.data();
  so->lDelta = stride;
  so->cjBits = ULONG(pdev->bits.size());
  so->fjBitmap = BMF_TOPDOWN;
  EngUnlockSurface(so);
  if (s.band > 0) EngMarkBandingSurface(pdev->hsurf);
  // The hook flags choose which drawing calls on this surface the engine sends to the driver; it
  // handles the others itself.
  EngAssociateSurface(pdev->hsurf, pdev->hdev, s.hooks);
  return pdev->hsurf;
}

void DisableSurface(DHPDEV dhpdev) {
  Write("DrvDisableSurface", "");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  // Only the surface object goes; the pixel buffer stays in the Pdev until DisablePDEV.
  EngDeleteSurface(pdev->hsurf);
  pdev->hsurf = nullptr;
}

BOOL ResetPDEV(DHPDEV, DHPDEV) { return !Write("DrvResetPDEV", ""); }

std::string Account() {
  // Reads the current settings, not the device's copy, so a later configuration can switch the
  // account on or off for a device already enabled.
  if (!recorder::Current().account) return {};
  WCHAR name[257];
  DWORD size = 257;
  // GetUserNameW counts the terminating null in size, hence the one character less.
  return " account=" + (GetUserNameW(name, &size) ? platform::WideToUtf8(std::u16string(name, size - 1)) : "?");
}

BOOL StartDoc(SURFOBJ* pso, LPWSTR name, DWORD job) {
  return !Write("DrvStartDoc", platform::Format("\"%s\" job=%u%s%s", Text(name).c_str(), job, Aborted(pso).c_str(),
                                                Account().c_str()));
}

BOOL EndDoc(SURFOBJ* pso, FLONG fl) { return !Write("DrvEndDoc", "fl=" + std::to_string(fl) + Aborted(pso)); }

BOOL StartPage(SURFOBJ* pso) {
  Pdev* pdev = PdevOf(pso);
  // Blanks the page to white before the call is recorded, so it is cleared even when the entry is
  // set to fail.
  std::fill(pdev->bits.begin(), pdev->bits.end(), BYTE(0xFF));
  return !Write("DrvStartPage", Aborted(pso).empty() ? "" : "aborted");
}

// The page as a binary PPM (rows of red, green, blue), for tests that look at what was drawn.
void SavePage(Pdev& pdev) {
  const recorder::Settings& s = pdev.settings;
  // The counter is raised first, so the first page of a device is page-1.ppm and numbering runs on
  // across its documents.
  std::ofstream out(s.pagesFolder + "/page-" + std::to_string(++pdev.pagesSaved) + ".ppm", std::ios::binary);
  out << "P6\n" << s.width << " " << s.height << "\n255\n";
  const std::size_t stride = (std::size_t(s.width) * 3 + 3) / 4 * 4;
  for (LONG y = 0; y < s.height; ++y)
    for (LONG x = 0; x < s.width; ++x) {
      // Pixels are stored blue, green, red, so the bytes are written in reverse order to suit PPM.
      const BYTE* p = pdev.bits.data() + stride * std::size_t(y) + std::size_t(x) * 3;
      out.put(char(p[2])).put(char(p[1])).put(char(p[0]));
    }
}

BOOL SendPage(SURFOBJ* pso) {
  Pdev* pdev = PdevOf(pso);
  // Banded pages are left out because the buffer holds one band, while SavePage reads the full
  // page height. The file is written before the call is recorded, so a page whose sending is set
  // to fail is saved too.
  if (!pdev->settings.pagesFolder.empty() && pdev->settings.band == 0) SavePage(*pdev);
  return !Write("DrvSendPage", Aborted(pso).empty() ? "" : "aborted");
}

BOOL StartBanding(SURFOBJ* pso, POINTL* origin) {
  Pdev* pdev = PdevOf(pso);
  pdev->bandTop = 0;
  *origin = {0, 0};
  return !Write("DrvStartBanding", "-> " + Point(origin));
}

BOOL NextBand(SURFOBJ* pso, POINTL* origin) {
  Pdev* pdev = PdevOf(pso);
  // With a height of 300 and bands of 128, the calls answer 128, then 256, then {-1, -1} as 384
  // lies past the page, which tells the engine that no band is left. The last band may reach
  // beyond the page's bottom edge.
  pdev->bandTop += pdev->settings.band;
  *origin = pdev->bandTop >= pdev->settings.height ? POINTL{-1, -1} : POINTL{0, pdev->bandTop};
  // The same memory serves the next band, so what was drawn for the previous one has to be wiped.
  std::fill(pdev->bits.begin(), pdev->bits.end(), BYTE(0xFF));
  return !Write("DrvNextBand", "-> " + Point(origin) + Aborted(pso));
}

// Like the other drawing entries that pass their call on, it records first and then lets the
// engine draw with the same arguments; set to fail, it returns before a pixel changes.
BOOL BitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* rect, POINTL* srcPoint,
            POINTL* maskPoint, BRUSHOBJ* pbo, POINTL* brushOrigin, ROP4 rop4) {
  if (Write("DrvBitBlt", Surface(trg) + " " + Clip(pco) + " rect=" + Rect(rect) + " rop4=" + Hex(rop4) +
                             " src=" + (src ? Point(srcPoint) : "none") + (pbo ? " brush" : "")))
    return FALSE;
  return EngBitBlt(trg, src, mask, pco, pxlo, rect, srcPoint, maskPoint, pbo, brushOrigin, rop4);
}

BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* rect, POINTL* srcPoint) {
  if (Write("DrvCopyBits", Surface(dst) + " " + Clip(pco) + " rect=" + Rect(rect) + " src=" + Point(srcPoint)))
    return FALSE;
  return EngCopyBits(dst, src, pco, pxlo, rect, srcPoint);
}

BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                POINTL* htOrigin, RECTL* rect, RECTL* srcRect, POINTL* maskPoint, ULONG mode) {
  if (Write("DrvStretchBlt", Surface(dst) + " " + Clip(pco) + " rect=" + Rect(rect) + " src=" + Rect(srcRect) +
                                 " mode=" + std::to_string(mode)))
    return FALSE;
  return EngStretchBlt(dst, src, mask, pco, pxlo, pca, htOrigin, rect, srcRect, maskPoint, mode);
}

BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* brushOrigin, MIX mix) {
  if (Write("DrvPaint", Surface(pso) + " " + Clip(pco) + " mix=" + Hex(mix))) return FALSE;
  return EngPaint(pso, pco, pbo, brushOrigin, mix);
}

// The line calls everything but FP_WINDINGMODE alternate, while the engine gets the options
// unchanged.
BOOL FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* brushOrigin, MIX mix, FLONG options) {
  if (Write("DrvFillPath", Surface(pso) + " " + Clip(pco) + " " + Path(ppo) + " mix=" + Hex(mix) +
                               (options == FP_WINDINGMODE ? " winding" : " alternate")))
    return FALSE;
  return EngFillPath(pso, ppo, pco, pbo, brushOrigin, mix, options);
}

std::string Line(const LINEATTRS* la) {
  if (la == nullptr) return "line=null";
  // elWidth is a union whose floating-point member applies to geometric lines, so the width is
  // read only here. It is cut to a whole number: 2.7 is written as 2.
  if (la->fl & LA_GEOMETRIC) return "geometric width=" + std::to_string(int(la->elWidth.e));
  return std::string("cosmetic") + ((la->fl & LA_STYLED) ? " styled" : "");
}

BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* brushOrigin,
                LINEATTRS* la, MIX mix) {
  if (Write("DrvStrokePath", Surface(pso) + " " + Clip(pco) + " " + Path(ppo) + " " + Line(la) + " mix=" + Hex(mix)))
    return FALSE;
  return EngStrokePath(pso, ppo, pco, pxo, pbo, brushOrigin, la, mix);
}

BOOL StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pen, LINEATTRS* la,
                       BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
  if (Write("DrvStrokeAndFillPath",
            Surface(pso) + " " + Clip(pco) + " " + Path(ppo) + " " + Line(la) + " mix=" + Hex(mix)))
    return FALSE;
  // The fill goes first so that the outline lies on top of it; if the fill fails, the stroke is
  // not tried.
  return EngFillPath(pso, ppo, pco, fill, brushOrigin, mix, options) &&
         EngStrokePath(pso, ppo, pco, pxo, pen, brushOrigin, la, mix);
}

BOOL LineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ*, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds, MIX mix) {
  const POINTL from{x1, y1}, to{x2, y2};
  // Drawn through the stroke fallback when it answers FALSE; when it answers TRUE nothing is drawn
  // here beyond the record.
  return !Write("DrvLineTo", Surface(pso) + " " + Clip(pco) + " " + Point(&from) + "-" + Point(&to) +
                                 " bounds=" + Rect(bounds) + " mix=" + Hex(mix));
}

// dpwszFaceName is an offset in bytes from the start of the structure, so the pointer is cast to
// BYTE before it is added.
std::string FaceName(const IFIMETRICS* ifi) {
  return platform::WideToUtf8(
      reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName));
}

// The kind of font; for a device font its face and whether the engine handed back this driver's record.
std::string FontKind(const Pdev* pdev, FONTOBJ* pfo) {
  if (pfo == nullptr) return "null";
  if (pfo->flFontType & FO_TYPE_DEVICE) {
    const IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
    // Owns is asked about the pointer the engine returned, so the line can show that the engine
    // kept this driver's record.
    const bool own = ifi && pdev->fonts && pdev->fonts->Owns(ifi);
    return "device face=" + std::to_string(pfo->iFace) + (own ? " \"" + FaceName(ifi) + "\" record=driver" : "");
  }
  std::string kind = (pfo->flFontType & FO_TYPE_TRUETYPE) ? "truetype" : "other";
  if (pfo->flFontType & FO_TYPE_RASTER) kind += "+raster";
  return kind;
}

// What a glyph definition holds, as the glyph mode says it is to be read.
std::string Definition(const GLYPHPOS& gp, ULONG mode) {
  // The bitmap and path pointers share one union in GLYPHDEF, so the mode must decide which one is
  // read. "none" means the position has no definition at all, "null" that the definition is empty.
  if (gp.pgdf == nullptr) return "none";
  if (mode == FO_GLYPHBITS) return gp.pgdf->pgb ? "bits" : "null";
  if (gp.pgdf->ppo == nullptr) return "null";
  ULONG points = 0;
  PATHDATA data{};
  PATHOBJ_vEnumStart(gp.pgdf->ppo);
  for (bool more = true; more;) {
    // A false answer marks the last batch, not an empty one, so its points are added before the
    // loop ends.
    more = PATHOBJ_bEnum(gp.pgdf->ppo, &data);
    points += data.count;
  }
  return "path points=" + std::to_string(points);
}

// One line a batch of the string: its count, first and last positions and glyph handles, and
// the first glyph's definition.
void WriteBatches(STROBJ* pstro, ULONG mode) {
  STROBJ_vEnumStart(pstro);
  for (BOOL more = TRUE; more;) {
    ULONG count = 0;
    GLYPHPOS* gp = nullptr;
    more = STROBJ_bEnum(pstro, &count, &gp);
    // DDI_ERROR is not zero and would pass for "more to come", so it is tested before anything in
    // the batch is used.
    if (more == BOOL(DDI_ERROR)) {
      Write("STROBJ_bEnum", "error");
      return;
    }
    // Without this, count - 1 would wrap round and index far outside the batch.
    if (count == 0) continue;
    Write("STROBJ_bEnum", std::to_string(count) + " " + Point(&gp[0].ptl) + ".." + Point(&gp[count - 1].ptl) +
                              " hg=" + std::to_string(gp[0].hg) + ".." + std::to_string(gp[count - 1].hg) + " " +
                              Definition(gp[0], mode));
  }
}

std::string Extra(const RECTL* extra) {
  if (extra == nullptr) return "null";
  std::string out;
  // The list ends with a rectangle of four zeros. The OR is zero only when all four edges are, so
  // an empty rectangle elsewhere on the page does not end it early.
  for (; (extra->left | extra->top | extra->right | extra->bottom) != 0; ++extra) out += Rect(extra);
  return out;
}

// The text's colours where they are not the defaults: a foreground other than black, an opaque
// rectangle's brush other than white (0xRRGGBB on the recorder's surface).
std::string TextColours(const BRUSHOBJ* fore, const RECTL* opaque, const BRUSHOBJ* back) {
  std::string out;
  if (fore != nullptr && fore->iSolidColor != 0) out += platform::Format(" fore=%06X", fore->iSolidColor);
  if (opaque != nullptr && back != nullptr && back->iSolidColor != 0xFFFFFF)
    out += platform::Format(" back=%06X", back->iSolidColor);
  return out;
}

// Records the text but draws no glyphs, so saved pages show none from this entry. An error while
// listing the batches gets its own line and does not change the TRUE answer.
BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
             BRUSHOBJ* back, POINTL*, MIX mix) {
  const Pdev* pdev = PdevOf(pso);
  if (Write("DrvTextOut", Surface(pso) + " " + Clip(pco) + " font=" + FontKind(pdev, pfo) +
                              " glyphs=" + std::to_string(pstro ? pstro->cGlyphs : 0) +
                              " bk=" + Rect(pstro ? &pstro->rclBkGround : nullptr) + " opaque=" + Rect(opaque) +
                              TextColours(fore, opaque, back) + " extra=" + Extra(extra) + " mix=" + Hex(mix)))
    return FALSE;
  // This must be the mode GetGlyphMode reported, since it decides how the glyph definitions are
  // read; both take it from the device's settings.
  if (pstro) WriteBatches(pstro, pdev->settings.glyphMode);
  return TRUE;
}

ULONG GetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo) {
  const auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  const ULONG mode = pdev->settings.glyphMode;
  Write("DrvGetGlyphMode", FontKind(pdev, pfo) + " -> " + (mode == FO_PATHOBJ ? "paths" : "bits"));
  return mode;
}

IFIMETRICS* QueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR*) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  Write("DrvQueryFont", std::to_string(iFace));
  // Without device fonts the answer is null. What Write returns is dropped here, as in the other
  // font queries, so the fail setting does not affect them.
  return pdev->fonts ? pdev->fonts->Metrics(iFace) : nullptr;
}

PVOID QueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR*) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  Write("DrvQueryFontTree", std::to_string(iFace) + " mode=" + std::to_string(iMode));
  // Metrics serves here as a check that the face exists; the glyph set itself is the same for
  // every face.
  if (!pdev->fonts || iMode != QFT_GLYPHSET || pdev->fonts->Metrics(iFace) == nullptr) return nullptr;
  return pdev->fonts->GlyphSet();
}

LONG QueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv, ULONG) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  Write("DrvQueryFontData", "mode=" + std::to_string(iMode) + " hg=" + std::to_string(hg));
  FIX advance = 0;
  // Both glyph modes supply the advance alone; another mode, a missing font table or a glyph
  // without an advance is an error.
  if (!pdev->fonts || (iMode != QFD_GLYPHANDBITMAP && iMode != QFD_GLYPHANDOUTLINE) ||
      !pdev->fonts->Advance(pfo, hg, advance))
    return FD_ERROR;
  if (pgd) {
    *pgd = GLYPHDATA{};
    pgd->hg = hg;
    pgd->fxD = pgd->fxAB = advance;
    pgd->ptqD.x = LONGLONG(advance) << 32;  // the advance vector, 32.32 with the 28.4 value high
  }
  // A caller passing a buffer wants an image and gets an error, though pgd has been filled by
  // then; without a buffer, 0 says that no bytes are needed.
  return pv ? FD_ERROR : 0;  // no glyph images
}

ULONG Escape(SURFOBJ*, ULONG code, ULONG cjIn, PVOID, ULONG cjOut, PVOID) {
  Write("DrvEscape", std::to_string(code) + " in=" + std::to_string(cjIn) + " out=" + std::to_string(cjOut));
  return code == 8 ? 1 : 0;
}

// F is named explicitly in the table below, so the compiler checks each function against its DDI
// signature before the casts erase the type.
template <class F>
DRVFN Entry(ULONG index, F function) {
  return {index, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function))};
}

// The engine calls the driver through this table, so a new entry works only once it is listed
// here. DrvEnableDriver hands out its address, which stays valid while the module is loaded.
DRVFN kTable[] = {
    Entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV, EnablePDEV),
    Entry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV, CompletePDEV),
    Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV, DisablePDEV),
    Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface, EnableSurface),
    Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface, DisableSurface),
    Entry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV, ResetPDEV),
    Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc, StartDoc),
    Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc, EndDoc),
    Entry<PFN_DrvStartPage>(INDEX_DrvStartPage, StartPage),
    Entry<PFN_DrvSendPage>(INDEX_DrvSendPage, SendPage),
    Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding, StartBanding),
    Entry<PFN_DrvNextBand>(INDEX_DrvNextBand, NextBand),
    Entry<PFN_DrvBitBlt>(INDEX_DrvBitBlt, BitBlt),
    Entry<PFN_DrvCopyBits>(INDEX_DrvCopyBits, CopyBits),
    Entry<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt, StretchBlt),
    Entry<PFN_DrvPaint>(INDEX_DrvPaint, Paint),
    Entry<PFN_DrvFillPath>(INDEX_DrvFillPath, FillPath),
    Entry<PFN_DrvStrokePath>(INDEX_DrvStrokePath, StrokePath),
    Entry<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath, StrokeAndFillPath),
    Entry<PFN_DrvLineTo>(INDEX_DrvLineTo, LineTo),
    Entry<PFN_DrvTextOut>(INDEX_DrvTextOut, TextOut),
    Entry<PFN_DrvEscape>(INDEX_DrvEscape, Escape),
    Entry<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode, GetGlyphMode),
    Entry<PFN_DrvQueryFont>(INDEX_DrvQueryFont, QueryFont),
    Entry<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree, QueryFontTree),
    Entry<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData, QueryFontData),
};

}  // namespace

SUITE_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) Write("DllMain", "attach");
  return TRUE;
}

SUITE_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, DWORD* needed) {
  Write("DrvQueryDriverInfo", std::to_string(mode));
  if (mode != DRVQUERY_USERMODE) return FALSE;
  *needed = sizeof(DWORD);
  if (buffer == nullptr || size < sizeof(DWORD)) return FALSE;
  *static_cast<DWORD*>(buffer) = 1;
  return TRUE;
}

SUITE_EXPORT BOOL DrvEnableDriver(ULONG version, ULONG cj, DRVENABLEDATA* ded) {
  // Applied before the first Write of this call, so a fail setting from the environment can
  // already refuse DrvEnableDriver itself.
  if (const char* settings = std::getenv("GDIRECORDER")) recorder::Configure(settings);
  if (Write("DrvEnableDriver", Hex(version) + " " + std::to_string(cj))) return FALSE;
  // A structure too small for the fields below is refused before anything is written to it.
  if (cj < sizeof(DRVENABLEDATA)) return FALSE;
  ded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01;
  ded->c = sizeof kTable / sizeof kTable[0];
  ded->pdrvfn = kTable;
  return TRUE;
}

// There is nothing to free: the function table is static, and each device is released by its own
// DisablePDEV.
SUITE_EXPORT void DrvDisableDriver() { Write("DrvDisableDriver", ""); }
