/*
 * Implements a printer device context whose drawing calls are recorded as operations and reach the
 * driver only when the page ends. The constructor opens the queue, loads its driver and enables a
 * PDEV. Each drawing method maps its logical arguments through the current transform, snapshots
 * pen, brush, clip and raster mode with NewOperation, and appends the result with Record. EndPage
 * then plays the list onto the driver's surface, whole or band by band, or, for a queue whose jobs
 * the spooler renders, writes it into the job as a journal page. Calls must nest as StartDoc,
 * StartPage, drawing, EndPage, EndDoc; a cancelled job ends through EndAborted, which closes both
 * page and document.
 */
#include "platformgdi/printer_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "draw.h"
#include "host/display_list.h"
#include "host/driver_fonts.h"
#include "host/driver_module.h"
#include "host/job_watch.h"
#include "host/journal.h"
#include "host/playback.h"
#include "objects.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platformgdi/engine.h"
#include "platformgdi/dc_objects.h"
#include "font_realize.h"
#include "selected_font.h"
#include "text_run.h"

namespace platform::gdi {

namespace {

// The length of the pattern array handed to DrvEnablePDEV, one entry for each standard hatch.
constexpr ULONG kPatterns = HS_DDI_MAX;

// Does not return, so callers use the checked value right after it without an else branch.
[[noreturn]] void Fail(DWORD error, const std::string& what) { throw DcError(error, what); }

// A record the spooler answers, sized by a first call.
template <class Call>
std::vector<BYTE> Fetch(Call&& call) {
  // If the sizing call fails outright, needed stays 0 and the second call fails as well, so its
  // error is the one reported.
  DWORD needed = 0;
  call(nullptr, 0, &needed);
  // At least one byte, so that data() is a real pointer even when the spooler asks for nothing.
  std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
  if (!call(buffer.data(), needed, &needed)) Fail(GetLastError(), "spooler query failed");
  return buffer;
}

// A DEVMODE copied whole (public part and the driver's extra bytes).
std::vector<BYTE> CopyDevmode(const DEVMODEW& devmode) {
  // The driver's extra bytes follow the public part at dmSize, not at sizeof(DEVMODEW), so both
  // lengths come from the record itself.
  const std::size_t size = std::size_t(devmode.dmSize) + devmode.dmDriverExtra;
  if (devmode.dmSize < offsetof(DEVMODEW, dmFields)) Fail(ERROR_INVALID_PARAMETER, "DEVMODE too small");
  // A DEVMODE with a dmSize shorter than today's structure is padded with zeros up to
  // sizeof(DEVMODEW), so reading a later public field stays inside the buffer.
  std::vector<BYTE> copy(std::max(size, sizeof(DEVMODEW)));
  std::memcpy(copy.data(), &devmode, size);
  return copy;
}

// A map for row vectors: x' = x*m11 + y*m21 + dx and y' = x*m12 + y*m22 + dy, the same layout as
// XFORM. The defaults are the identity.
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  PointD Apply(PointD p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
};

// Pixels to 28.4 fixed point, rounded to the nearest sixteenth: 1.5 becomes 24, and 2.03 becomes
// 32 (32.48 rounded).
POINTFIX Fix(PointD p) { return {FIX(std::lround(p.x * 16)), FIX(std::lround(p.y * 16))}; }

// A queue whose jobs the spooler renders: its printer data value "EmfDespoolingSetting" is 1.
bool DespooledQueue(HANDLE printer) {
  DWORD type = 0, value = 0, needed = 0;
  // A missing value, another type or a number other than 1 all mean that the driver renders here,
  // in this process.
  return GetPrinterDataW(printer, u"EmfDespoolingSetting", &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                         &needed) == ERROR_SUCCESS &&
         type == REG_DWORD && value == 1;
}

// Why a job the spooler took was not printed, from the error its end answered.
std::string JobFailure(DWORD error) {
  // The text for errors without a case of their own; the number is appended to every message, so
  // no error loses its code.
  const char* why = "the job was not printed";
  switch (error) {
    case ERROR_CONNECTION_REFUSED:
      why = "the printer refused the connection";
      break;
    case ERROR_HOST_UNREACHABLE:
    case ERROR_BAD_NETPATH:
      why = "the printer cannot be reached";
      break;
    case ERROR_SEM_TIMEOUT:
    case ERROR_TIMEOUT:
      why = "the printer did not take the job in time";
      break;
    case ERROR_NETNAME_DELETED:
      why = "the printer closed the connection before the job's end";
      break;
    case ERROR_PRINT_CANCELLED:
      why = "the job was cancelled";
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_DISK_FULL:
      why = "the job could not be written to the queue's port";
      break;
    default:
      break;
  }
  return std::string(why) + " (error " + std::to_string(error) + ")";
}

}  // namespace

struct PrinterDc::State {
  explicit State(platform::Clock& c) : clock(c), watch(c) {}
  platform::Clock& clock;
  std::u16string queue, port;
  // Such a DC gets no surface from the constructor and refuses StartDoc.
  bool informationOnly = false;
  bool journal = false;            // pages go to the job as journal pages; the PDEV is information-only
  std::vector<BYTE> journalFrame;  // the last journal page's frame, its memory kept for the next
  HANDLE printer = nullptr;
  std::shared_ptr<DriverModule> driver;
  // Handed to the driver when the PDEV is enabled and written into each journal page's frame, so a
  // page is rendered with the settings it was recorded under.
  std::vector<BYTE> devmode;  // empty: the driver's own settings
  DHPDEV dhpdev = nullptr;
  HDEV hdev = nullptr;
  HSURF hsurf = nullptr;
  // For a journal DC these are the values of the render PDEV that EnablePdev asked, not those of
  // the PDEV in dhpdev.
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  HSURF patterns[kPatterns]{};
  // The document.
  std::u16string document;
  // Kept with the document's name because Reset must start the same job again on the new surface.
  DWORD job = 0;
  // inPage is true only while inDocument is; EndAborted clears both together.
  bool inDocument = false, inPage = false;
  JobWatch watch;
  // The operations of the open page in drawing order. They have to stay until the last band is
  // played, as each band replays the list from its start.
  DisplayList page;
  // Drawing state.
  int mapMode = MM_TEXT;
  POINTL windowOrg{0, 0}, viewportOrg{0, 0};
  SIZEL windowExt{1, 1}, viewportExt{1, 1};
  XFORML world{1, 0, 0, 1, 0, 0};
  LogPen pen;
  LogBrush brush;
  ULONG rop2 = R2_COPYPEN;
  bool opaque = true;
  COLORREF textColor = 0x000000, bkColor = 0xFFFFFF;
  bool winding = false;
  ULONG stretchMode = BLACKONWHITE;
  // Rectangles in device pixels. An empty list means no clipping at all, which is why an empty
  // clip region needs the flag that follows.
  std::vector<RECTL> clip;
  bool clippedAway = false;  // the clip region is empty: nothing is drawn
  // The current position in logical units; it is mapped when LineTo uses it, so a change of
  // mapping after MoveTo still counts.
  PointD position;
  SelectedFont font;
  std::unique_ptr<DriverFonts> deviceFonts;  // the PDEV's own fonts

  // Enables a PDEV and its device for `dm` (empty: none); the caller completes it.
  struct Pdev {
    DHPDEV dhpdev = nullptr;
    HDEV hdev = nullptr;
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
  };
  Pdev EnablePdev(std::vector<BYTE>& dm);
  DHPDEV DriverPdev(std::vector<BYTE>& dm, std::u16string address, GDIINFO& gdiInfo, DEVINFO& devInfo);
  void EnableSurface();
  void DisableSurfaceAndPdev(DHPDEV old, HDEV oldDevice, bool surface);
  SURFOBJ* Surface() const;
  PlaybackTarget Target() const;
  void RequireDocument() const;
  void EndAborted();
  void EndJournalPage();
  void Record(Operation op);
  Operation NewOperation(const RECTL& bounds) const;
  LOGFONTW DeviceLogFont() const;
  const SharedFont& DeviceFont();
};

// The driver's PDEV for `dm` (empty: none) at `address`, its GDIINFO and DEVINFO.
DHPDEV PrinterDc::State::DriverPdev(std::vector<BYTE>& dm, std::u16string address, GDIINFO& gdiInfo, DEVINFO& devInfo) {
  auto enable = driver->Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  if (enable == nullptr) Fail(ERROR_UNKNOWN_PRINTER_DRIVER, "driver has no DrvEnablePDEV");
  // The hook takes writable strings, so it gets a copy of the queue name, and the address is
  // passed by value for the same reason.
  std::u16string deviceName = queue;
  // Entries from an earlier PDEV must not remain where this driver call fills in none.
  std::fill(std::begin(patterns), std::end(patterns), nullptr);
  const DHPDEV dhpdev = enable(dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data()), address.data(), kPatterns,
                               patterns, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&gdiInfo), sizeof(DEVINFO), &devInfo,
                               nullptr, deviceName.data(), printer);
  if (dhpdev == nullptr) Fail(ERROR_UNKNOWN_PRINTER_DRIVER, "DrvEnablePDEV failed");
  return dhpdev;
}

PrinterDc::State::Pdev PrinterDc::State::EnablePdev(std::vector<BYTE>& dm) {
  // A render PDEV knows its queue and port; an information-only one its port alone.
  const std::u16string render = queue + u", " + port;
  Pdev pdev;
  std::optional<GDIINFO> played;
  if (journal) {
    // A journal DC answers the device sizes of the DC its pages are played on, the despool
    // program's render PDEV, so that the application draws them at the size they are played at (a
    // driver that puts several pages on a sheet scales the page of a job). That PDEV is enabled
    // only to be asked, and before the DC's own, so that what the driver keeps for the DC it
    // enabled last (pattern surfaces, a fax build's dialog worker) belongs to the DC's PDEV.
    std::vector<BYTE> asked = dm;
    GDIINFO info{};
    DEVINFO unused{};
    const DHPDEV probe = DriverPdev(asked, render, info, unused);
    // The probe is given no HDEV, is not completed and gets no surface, so disabling it is all the
    // release it needs.
    if (auto disable = driver->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(probe);
    played = info;
  }
  pdev.dhpdev = DriverPdev(dm, informationOnly || journal ? port : render, pdev.gdiInfo, pdev.devInfo);
  // The GDIINFO is replaced whole, so DeviceCaps, the page size in the journal frame, the font
  // resolution and the style steps below all describe the same render device. DEVINFO stays that
  // of the DC's own PDEV, whose fonts are listed from it.
  if (played) pdev.gdiInfo = *played;
  pdev.hdev = CreateDevice(pdev.dhpdev, driver->Table(),
                           {pdev.gdiInfo.xStyleStep, pdev.gdiInfo.yStyleStep, pdev.gdiInfo.denStyleStep});
  // The check captures this, so the State must not move while the device lives; PrinterDc holds it
  // by unique_ptr for its whole life.
  SetDeviceAbortCheck(pdev.hdev, [this] { return watch.Cancelled(); });
  return pdev;
}

void PrinterDc::State::EnableSurface() {
  auto enable = driver->Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  hsurf = enable ? enable(dhpdev) : nullptr;
  // A handle the engine does not know counts as failure too, because Target and EndPage
  // dereference the surface found for it.
  if (hsurf == nullptr || FindSurface(hsurf) == nullptr) Fail(ERROR_UNKNOWN_PRINTER_DRIVER, "DrvEnableSurface failed");
}

void PrinterDc::State::DisableSurfaceAndPdev(DHPDEV old, HDEV oldDevice, bool surface) {
  // The surface goes before the PDEV that made it. The caller passes the old handles, since the
  // State already holds the new ones by then.
  if (auto disable = driver->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface); surface && disable) disable(old);
  if (auto disable = driver->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(old);
  DeleteDevice(oldDevice);
}

SURFOBJ* PrinterDc::State::Surface() const {
  struct Surface* surface = FindSurface(hsurf);
  return surface ? &surface->so : nullptr;
}

// Must be called only while a surface is enabled, as the lookup's result is dereferenced. The
// hooks and the palette mode are read anew for each band.
PlaybackTarget PrinterDc::State::Target() const {
  const struct Surface* surface = FindSurface(hsurf);
  const Palette* palette = FindPalette(devInfo.hpalDefault);
  return {&FindSurface(hsurf)->so, surface->hooks, devInfo.flGraphicsCaps, driver.get(), palette ? palette->mode : 0};
}

void PrinterDc::State::RequireDocument() const {
  if (informationOnly) Fail(ERROR_INVALID_HANDLE, "an information context prints no documents");
  if (!inDocument) Fail(ERROR_INVALID_PARAMETER, "no document is open");
}

// The job was cancelled or aborted: the driver ends the document as aborted, the job goes.
void PrinterDc::State::EndAborted() {
  // The device is marked aborted before the driver's DrvEndDoc runs, so engine calls made from
  // inside that hook already see the state.
  SetDeviceAborted(hdev, true);
  // A journal DC did not call DrvStartDoc, so the driver has no document to end.
  if (!journal)
    if (auto endDoc = driver->Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) endDoc(Surface(), ED_ABORTDOC);
  // The driver ends its document first, while the spooler's job still exists for anything it
  // writes on the way out.
  AbortPrinter(printer);
  watch.Stop();
  inDocument = inPage = false;
  page.clear();
}

Affine TransformOf(const PrinterDc::State& s) {
  // The extents count in MM_ANISOTROPIC only; in MM_TEXT the scale stays 1, though both origins
  // still apply.
  double sx = 1, sy = 1;
  if (s.mapMode == MM_ANISOTROPIC) {
    sx = double(s.viewportExt.cx) / s.windowExt.cx;
    sy = double(s.viewportExt.cy) / s.windowExt.cy;
  }
  // World space, then window to viewport.
  const XFORML& w = s.world;
  // World and window-to-viewport steps folded into one map. With an identity world, window extent
  // 1000, viewport extent 500, window origin 100 and viewport origin 20, the scale is 0.5 and dx
  // is -100 * 0.5 + 20 = -30, so x = 300 lands at 120.
  return {w.eM11 * sx,
          w.eM12 * sy,
          w.eM21 * sx,
          w.eM22 * sy,
          (w.eDx - s.windowOrg.x) * sx + s.viewportOrg.x,
          (w.eDy - s.windowOrg.y) * sy + s.viewportOrg.y};
}

void PrinterDc::State::Record(Operation op) {
  // Checked before the bounds, so that drawing outside a page is an error even when nothing would
  // show.
  if (!inPage) Fail(ERROR_INVALID_PARAMETER, "drawing outside a page");
  // Operations with empty bounds or under an empty clip region are dropped silently here, so
  // playback does not meet them.
  if (IsEmpty(op.bounds) || clippedAway) return;
  page.push_back(std::move(op));
}

// Copies the drawing state into the operation, because playback happens at the end of the page,
// when the DC's pen, brush or mapping may long have changed. The caller still fills in `what` and
// may override single members before Record.
Operation PrinterDc::State::NewOperation(const RECTL& bounds) const {
  Operation op;
  op.bounds = bounds;
  op.clip = clip;
  op.brush = brush;
  op.pen = pen;
  const Affine m = TransformOf(*this);
  op.world = {FLOATL(m.m11), FLOATL(m.m12), FLOATL(m.m21), FLOATL(m.m22), FLOATL(m.dx), FLOATL(m.dy)};
  op.rop2 = rop2;
  op.opaque = opaque;
  return op;
}

namespace {

// Device bounds of points in 28.4, widened by `margin` pixels.
RECTL BoundsOf(const std::vector<POINTFIX>& points, LONG margin) {
  // Starts inverted so that the first point sets all four edges; callers pass at least one point.
  RECTL r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (POINTFIX p : points) {
    r.left = std::min<LONG>(r.left, p.x >> 4);
    r.top = std::min<LONG>(r.top, p.y >> 4);
    // Left and top round down, right and bottom round up. A point at 1.5 pixels (24) gives left 1
    // and right (24 + 15) >> 4 = 2, which the extra 1 below turns into an exclusive edge of 3.
    r.right = std::max<LONG>(r.right, (p.x + 15) >> 4);
    r.bottom = std::max<LONG>(r.bottom, (p.y + 15) >> 4);
  }
  return {r.left - margin, r.top - margin, r.right + margin + 1, r.bottom + margin + 1};
}

LONG PenMargin(const LogPen& pen, const Affine& m) {
  // The longer of the two mapped unit vectors, so a pen under unequal scaling gets the wider
  // margin on all sides.
  const double scale = std::max(std::hypot(m.m11, m.m12), std::hypot(m.m21, m.m22));
  // The whole pen width, not half of it, plus a pixel for rounding: width 3 at scale 2 gives 7.
  return LONG(std::ceil(pen.width * scale)) + 1;
}

}  // namespace

PrinterDc::PrinterDc(const std::u16string& queue, const DEVMODEW* devmode, bool informationOnly, platform::Clock& clock,
                     bool despooler)
    : state_(std::make_unique<State>(clock)) {
  State& s = *state_;
  s.queue = queue;
  s.informationOnly = informationOnly;
  // Opened outside the try block, since there is nothing to release if it fails; from here on the
  // catch block closes the handle.
  if (!OpenPrinterW(queue.c_str(), &s.printer, nullptr)) Fail(GetLastError(), "no queue " + WideToUtf8(queue));
  try {
    // The record's strings and its DEVMODE are reached by pointers into this buffer, so it must
    // outlive `printer`.
    const auto info = Fetch([&](LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterW(s.printer, 2, b, n, needed); });
    const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    s.port = printer->pPortName ? printer->pPortName : u"";
    // A DC made for the despooler renders although its queue is set to despool; otherwise it would
    // record the pages it is meant to print.
    s.journal = !informationOnly && !despooler && DespooledQueue(s.printer);
    // Without a DEVMODE of the application's or the queue's, the driver gets none and takes its
    // settings from the queue's own record or its defaults.
    if (devmode != nullptr)
      s.devmode = CopyDevmode(*devmode);
    else if (printer->pDevMode != nullptr)
      s.devmode = CopyDevmode(*printer->pDevMode);
    const auto driverInfo = Fetch(
        [&](LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterDriverW(s.printer, nullptr, 2, b, n, needed); });
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo.data());
    if (driver->pDriverPath == nullptr) Fail(ERROR_UNKNOWN_PRINTER_DRIVER, "queue has no graphics driver");
    s.driver = DriverModule::Load(driver->pDriverPath);
    const State::Pdev pdev = s.EnablePdev(s.devmode);
    s.dhpdev = pdev.dhpdev;
    s.hdev = pdev.hdev;
    s.gdiInfo = pdev.gdiInfo;
    s.devInfo = pdev.devInfo;
    // The driver learns its HDEV here, after CreateDevice, and before its fonts are listed or a
    // surface is asked for.
    if (auto complete = s.driver->Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)) complete(s.dhpdev, s.hdev);
    s.deviceFonts = std::make_unique<DriverFonts>(*s.driver, s.dhpdev, s.devInfo.cFonts);
    if (!informationOnly && !s.journal) s.EnableSurface();
  } catch (...) {
    // dhpdev is set only after EnablePdev returned, so a non-null value means that the driver is
    // loaded and the HDEV exists.
    if (s.dhpdev != nullptr) {
      if (auto disable = s.driver->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(s.dhpdev);
      DeleteDevice(s.hdev);
    }
    ClosePrinter(s.printer);
    throw;
  }
}

PrinterDc::~PrinterDc() {
  State& s = *state_;
  // A document left open is aborted rather than ended, so a caller that unwinds through an
  // exception prints no half-finished job.
  if (s.inDocument) s.EndAborted();
  s.font.Drop();  // a device font's record belongs to the PDEV
  if (s.hsurf != nullptr)
    if (auto disable = s.driver->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) disable(s.dhpdev);
  if (auto disable = s.driver->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(s.dhpdev);
  DeleteDevice(s.hdev);
  ClosePrinter(s.printer);
}

const GDIINFO& PrinterDc::GdiInfo() const { return state_->gdiInfo; }

int PrinterDc::DeviceCaps(int index) const {
  // Answers come from the stored GDIINFO without asking the driver, so they change only through
  // Reset. An index not listed gives 0.
  const GDIINFO& g = state_->gdiInfo;
  switch (index) {
    case TECHNOLOGY:
      return int(g.ulTechnology);
    case HORZSIZE:
      return int(g.ulHorzSize);
    case VERTSIZE:
      return int(g.ulVertSize);
    case HORZRES:
      return int(g.ulHorzRes);
    case VERTRES:
      return int(g.ulVertRes);
    case BITSPIXEL:
      return int(g.cBitsPixel);
    case PLANES:
      return int(g.cPlanes);
    case NUMCOLORS:
      return int(g.ulNumColors);
    case ASPECTX:
      return int(g.ulAspectX);
    case ASPECTY:
      return int(g.ulAspectY);
    case ASPECTXY:
      return int(g.ulAspectXY);
    case LOGPIXELSX:
      return int(g.ulLogPixelsX);
    case LOGPIXELSY:
      return int(g.ulLogPixelsY);
    case PHYSICALWIDTH:
      return int(g.szlPhysSize.cx);
    case PHYSICALHEIGHT:
      return int(g.szlPhysSize.cy);
    case PHYSICALOFFSETX:
      return int(g.ptlPhysOffset.x);
    case PHYSICALOFFSETY:
      return int(g.ptlPhysOffset.y);
    default:
      return 0;
  }
}

DWORD PrinterDc::StartDoc(const std::u16string& name) {
  State& s = *state_;
  if (s.informationOnly) Fail(ERROR_INVALID_HANDLE, "an information context prints no documents");
  if (s.inDocument) Fail(ERROR_INVALID_PARAMETER, "a document is open");
  std::u16string document = name;
  std::u16string datatype = kJournalDatatype;
  // Journal pages need their own datatype so that the spooler knows how to render the job; a null
  // one leaves the choice to the queue's default.
  DOC_INFO_1W doc{document.data(), nullptr, s.journal ? datatype.data() : nullptr};
  const DWORD job = StartDocPrinterW(s.printer, 1, reinterpret_cast<LPBYTE>(&doc));
  if (job == 0) Fail(GetLastError(), "StartDocPrinter failed");
  SetDeviceAborted(s.hdev, false);
  // Watching begins before DrvStartDoc, so a cancellation during that hook can already be noticed.
  s.watch.Watch(s.printer, job);
  auto startDoc = s.driver->Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  if (!s.journal && (startDoc == nullptr || !startDoc(s.Surface(), document.data(), job))) {
    // Nothing of a refused document stays in the spooler.
    s.watch.Stop();
    AbortPrinter(s.printer);
    Fail(ERROR_PRINT_CANCELLED, "DrvStartDoc failed");
  }
  s.document = name;
  s.job = job;
  // Set last: when anything above fails, the DC has no open document and StartDoc can be called
  // again.
  s.inDocument = true;
  return job;
}

void PrinterDc::StartPage() {
  State& s = *state_;
  s.RequireDocument();
  if (s.inPage) Fail(ERROR_INVALID_PARAMETER, "a page is open");
  s.inPage = true;
  s.page.clear();
}

void PrinterDc::EndPage() {
  State& s = *state_;
  s.RequireDocument();
  if (!s.inPage) Fail(ERROR_INVALID_PARAMETER, "no page is open");
  if (s.journal) return s.EndJournalPage();
  SURFOBJ* so = s.Surface();
  // Asked before the page, between bands and after the page, since a cancellation can arrive while
  // the driver is drawing.
  auto cancelled = [&] { return EngCheckAbort(so) != FALSE; };
  if (cancelled()) {
    s.EndAborted();
    Fail(ERROR_PRINT_CANCELLED, "the job was cancelled");
  }
  auto startPage = s.driver->Get<PFN_DrvStartPage>(INDEX_DrvStartPage);
  // A driver without DrvStartPage fails the page, as does one without DrvSendPage or the banding
  // hooks when that path needs them.
  bool ok = startPage != nullptr && startPage(so);
  // The surface says whether the driver takes the page whole or in bands. A whole page is played
  // once with origin 0, 0 and then sent.
  const bool banding = FindSurface(s.hsurf)->banding;
  if (ok && !banding) {
    PlayBand(s.page, s.Target(), {0, 0});
    auto sendPage = s.driver->Get<PFN_DrvSendPage>(INDEX_DrvSendPage);
    ok = sendPage != nullptr && sendPage(so);
  } else if (ok) {
    auto startBanding = s.driver->Get<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
    auto nextBand = s.driver->Get<PFN_DrvNextBand>(INDEX_DrvNextBand);
    POINTL origin{0, 0};
    // DrvStartBanding sets the origin of the first band and each DrvNextBand that of the next; -1
    // in the origin tells that no band is left.
    ok = startBanding != nullptr && nextBand != nullptr && startBanding(so, &origin);
    while (ok && origin.x != -1 && origin.y != -1) {
      // Leaves ok true; the check after the loop asks again and ends the job as aborted instead of
      // reporting a driver failure.
      if (cancelled()) break;
      PlayBand(s.page, s.Target(), origin);
      // The call both sends the band just played and moves on to the next, so it has to follow
      // PlayBand.
      ok = nextBand(so, &origin);
    }
  }
  s.page.clear();
  s.inPage = false;
  if (cancelled()) {
    s.EndAborted();
    Fail(ERROR_PRINT_CANCELLED, "the job was cancelled");
  }
  // The page is closed but the document stays open, so the caller can still abort it; otherwise
  // the destructor does.
  if (!ok) Fail(ERROR_CANCELLED, "the driver failed the page");
}

void PrinterDc::EndDoc() {
  State& s = *state_;
  s.RequireDocument();
  // A page still open is finished first. If that throws, the document is not ended here.
  if (s.inPage) EndPage();
  // A journal DC has no surface to pass to EngCheckAbort and asks the job watch itself.
  if (s.journal ? s.watch.Cancelled() : EngCheckAbort(s.Surface()) != FALSE) {
    s.EndAborted();
    Fail(ERROR_PRINT_CANCELLED, "the job was cancelled");
  }
  auto endDoc = s.driver->Get<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  const bool ok = s.journal || (endDoc != nullptr && endDoc(s.Surface(), 0));
  s.watch.Stop();
  // Cleared before the results are examined, so the destructor does not abort a document that has
  // already ended.
  s.inDocument = false;
  if (!ok) {
    AbortPrinter(s.printer);
    Fail(ERROR_CANCELLED, "DrvEndDoc failed");
  }
  if (!EndDocPrinter(s.printer)) {
    // Saved at once, because building the message could change the thread's last error.
    const DWORD error = GetLastError();
    Fail(error, "EndDocPrinter failed: " + JobFailure(error));
  }
}

void PrinterDc::AbortDoc() {
  State& s = *state_;
  s.RequireDocument();
  s.EndAborted();
}

void PrinterDc::Reset(const DEVMODEW& devmode) {
  State& s = *state_;
  if (s.inPage) Fail(ERROR_INVALID_PARAMETER, "ResetDC inside a page");
  std::vector<BYTE> dm = CopyDevmode(devmode);
  // Old and new PDEV exist side by side from here, as DrvResetPDEV carries the driver's state from
  // one to the other.
  const State::Pdev pdev = s.EnablePdev(dm);
  auto reset = s.driver->Get<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
  if (reset != nullptr && !reset(s.dhpdev, pdev.dhpdev)) {
    // On refusal only the new PDEV is released; the DC keeps its old one with its surface and
    // DEVMODE.
    if (auto disable = s.driver->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(pdev.dhpdev);
    DeleteDevice(pdev.hdev);
    Fail(ERROR_INVALID_PARAMETER, "DrvResetPDEV failed");
  }
  if (auto complete = s.driver->Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)) complete(pdev.dhpdev, pdev.hdev);
  // The old handles are kept aside so that they can be released after the new PDEV is in place.
  const DHPDEV oldPdev = s.dhpdev;
  const HDEV oldDevice = s.hdev;
  s.dhpdev = pdev.dhpdev;
  s.hdev = pdev.hdev;
  s.gdiInfo = pdev.gdiInfo;
  s.devInfo = pdev.devInfo;
  s.devmode = std::move(dm);
  // The realized font may hold a record of the old PDEV, so it goes before that PDEV is disabled
  // and is realized again on next use.
  s.font.Drop();
  s.deviceFonts = std::make_unique<DriverFonts>(*s.driver, s.dhpdev, s.devInfo.cFonts);
  // A journal DC's PDEV stays information-only: the pages that follow carry the new DEVMODE and the
  // despooler resets its own DC to it.
  if (!s.journal) s.EnableSurface();
  s.DisableSurfaceAndPdev(oldPdev, oldDevice, !s.journal);
  // To the spooler it is still the same job, but the new PDEV has seen no document, so DrvStartDoc
  // is repeated with the same name and job number.
  if (s.inDocument && !s.journal) {
    auto startDoc = s.driver->Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    std::u16string document = s.document;
    if (startDoc == nullptr || !startDoc(s.Surface(), document.data(), s.job)) {
      s.EndAborted();
      Fail(ERROR_PRINT_CANCELLED, "DrvStartDoc failed after the reset");
    }
  }
}

// The page's frame in the job: the size it was recorded for (HORZRES, VERTRES), the DEVMODE, the page.
void PrinterDc::State::EndJournalPage() {
  if (watch.Cancelled()) {
    EndAborted();
    Fail(ERROR_PRINT_CANCELLED, "the job was cancelled");
  }
  std::vector<BYTE>& frame = journalFrame;
  frame.clear();
  AppendJournalFrame(frame, {LONG(gdiInfo.ulHorzRes), LONG(gdiInfo.ulVertRes)}, devmode, page);
  // The page is closed before writing, so a failed write leaves the DC outside a page with the
  // document still open.
  page.clear();
  inPage = false;
  DWORD written = 0;
  // WritePrinter may take less than it was given: of 10000 bytes with 4096 written, the next call
  // offers the remaining 5904. A call that writes nothing is a failure, as the loop would
  // otherwise not advance.
  for (std::size_t at = 0; at < frame.size(); at += written)
    if (!WritePrinter(printer, frame.data() + at, DWORD(frame.size() - at), &written) || written == 0)
      Fail(GetLastError(), "WritePrinter failed");
}

void PrinterDc::PlayJournalPage(std::span<const BYTE> bytes, SIZEL recorded) {
  State& s = *state_;
  if (!s.inPage || s.journal) Fail(ERROR_INVALID_PARAMETER, "no page is open to play on");
  // Fonts are realized again for this device, because a page carries their LOGFONT and not the
  // recording device's fonts.
  const FontTarget target{LONG(s.gdiInfo.ulLogPixelsX), LONG(s.gdiInfo.ulLogPixelsY), s.deviceFonts.get()};
  const RealizeJournalFont realize = [&](const LOGFONTW& lf) {
    return std::shared_ptr<FONTOBJ>(RealizeFont(lf, target), ReleaseFont);
  };
  try {
    // The whole page is read and scaled before the first operation is recorded, so damaged data
    // adds nothing to the open page.
    DisplayList played = ReadJournalPage(bytes, realize);
    ScaleJournalPage(played, recorded, {LONG(s.gdiInfo.ulHorzRes), LONG(s.gdiInfo.ulVertRes)}, realize);
    // The operations bring their own clip, pen and transform, so the DC's mapping is not applied
    // to them; only Record's checks are.
    for (Operation& op : played) s.Record(std::move(op));
  } catch (const JournalError& e) {
    Fail(ERROR_INVALID_DATA, e.what());
  }
}

ULONG PrinterDc::Escape(ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out) {
  State& s = *state_;
  auto escape = s.driver->Get<PFN_DrvEscape>(INDEX_DrvEscape);
  // Without the hook the answer is 0, the usual reply for an escape that is not supported.
  if (escape == nullptr) return 0;
  return escape(s.Surface(), code, inSize, const_cast<void*>(in), outSize, out);
}

int PrinterDc::SetMapMode(int mode) {
  if (mode != MM_TEXT && mode != MM_ANISOTROPIC) Fail(ERROR_INVALID_PARAMETER, "mapping mode not supported");
  // Like the setters below that return a value, it gives back the previous setting so that the
  // caller can restore it.
  return std::exchange(state_->mapMode, mode);
}
void PrinterDc::SetWindowOrg(LONG x, LONG y) { state_->windowOrg = {x, y}; }
void PrinterDc::SetViewportOrg(LONG x, LONG y) { state_->viewportOrg = {x, y}; }
void PrinterDc::SetWindowExt(LONG cx, LONG cy) {
  // TransformOf divides by the window extent, so zero must not get in. Negative extents are
  // accepted and flip the axis.
  if (cx == 0 || cy == 0) Fail(ERROR_INVALID_PARAMETER, "empty window extent");
  state_->windowExt = {cx, cy};
}
void PrinterDc::SetViewportExt(LONG cx, LONG cy) {
  if (cx == 0 || cy == 0) Fail(ERROR_INVALID_PARAMETER, "empty viewport extent");
  state_->viewportExt = {cx, cy};
}
void PrinterDc::SetWorldTransform(const XFORML& xform) {
  // A zero determinant would flatten all drawing onto a line or a point.
  if (xform.eM11 * xform.eM22 - xform.eM12 * xform.eM21 == 0) Fail(ERROR_INVALID_PARAMETER, "singular transform");
  state_->world = xform;
}
void PrinterDc::SelectPen(const LogPen& pen) { state_->pen = pen; }
void PrinterDc::SelectBrush(const LogBrush& brush) { state_->brush = brush; }
int PrinterDc::SetRop2(int rop2) {
  if (rop2 < int(R2_BLACK) || rop2 > int(R2_WHITE)) Fail(ERROR_INVALID_PARAMETER, "bad ROP2");
  return int(std::exchange(state_->rop2, ULONG(rop2)));
}
int PrinterDc::SetBkMode(int mode) {
  if (mode != OPAQUE && mode != TRANSPARENT) Fail(ERROR_INVALID_PARAMETER, "bad background mode");
  return std::exchange(state_->opaque, mode == OPAQUE) ? OPAQUE : TRANSPARENT;
}
COLORREF PrinterDc::SetTextColor(COLORREF color) { return std::exchange(state_->textColor, color); }
COLORREF PrinterDc::SetBkColor(COLORREF color) { return std::exchange(state_->bkColor, color); }
COLORREF PrinterDc::TextColor() const { return state_->textColor; }
COLORREF PrinterDc::BkColor() const { return state_->bkColor; }
int PrinterDc::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) Fail(ERROR_INVALID_PARAMETER, "bad fill mode");
  return std::exchange(state_->winding, mode == WINDING) ? WINDING : ALTERNATE;
}
int PrinterDc::SetStretchMode(int mode) {
  if (mode < int(BLACKONWHITE) || mode > int(HALFTONE)) Fail(ERROR_INVALID_PARAMETER, "bad stretch mode");
  return int(std::exchange(state_->stretchMode, ULONG(mode)));
}
void PrinterDc::SetClipRects(const std::vector<RECTL>& rects) {
  // Stored without mapping, so the rectangles are in device pixels, unlike the logical ones
  // IntersectClipRect takes. An empty list removes the clipping.
  state_->clip = rects;
  state_->clippedAway = false;
}

namespace {

std::vector<POINTFIX> DevicePoints(const Affine& m, const std::vector<PointD>& points) {
  std::vector<POINTFIX> out;
  for (PointD p : points) out.push_back(Fix(m.Apply(p)));
  return out;
}

// In order round the rectangle, so they can serve as a polygon's outline; entries 0 and 2 are
// opposite corners, which DeviceRect relies on.
std::vector<PointD> Corners(double l, double t, double r, double b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// Device rectangle of a logical one: its corners' bounds.
RECTL DeviceRect(const Affine& m, double l, double t, double r, double b) {
  const auto points = DevicePoints(m, Corners(l, t, r, b));
  RECTL box = BoundsOf(points, 0);
  // BoundsOf widens by a pixel for strokes; a fill keeps the rectangle's own edges.
  auto edge = [](FIX v) { return LONG((v + 8) >> 4); };
  // Taking the smaller and larger edge puts the rectangle in order when the mapping flips an axis
  // or the caller passes a negative size.
  box.left = std::min(edge(points[0].x), edge(points[2].x));
  box.right = std::max(edge(points[0].x), edge(points[2].x));
  box.top = std::min(edge(points[0].y), edge(points[2].y));
  box.bottom = std::max(edge(points[0].y), edge(points[2].y));
  return box;
}

}  // namespace

int PrinterDc::IntersectClipRect(LONG left, LONG top, LONG right, LONG bottom) {
  // The return values of GDI's region functions, told by the number of pieces left.
  constexpr int kNullRegion = 1, kSimpleRegion = 2, kComplexRegion = 3;
  State& s = *state_;
  const RECTL rect = DeviceRect(TransformOf(s), left, top, right, bottom);
  std::vector<RECTL> narrowed;
  if (!s.clippedAway) {
    // With no clip set, the rectangle itself becomes the clip. Otherwise each area is cut by it
    // and empty pieces are dropped, so the region can only shrink.
    for (const RECTL& area : s.clip.empty() ? std::vector<RECTL>{rect} : s.clip)
      if (RECTL piece = Intersect(area, rect); !IsEmpty(piece)) narrowed.push_back(piece);
  }
  // Once nothing is left, later calls keep answering the null region, because the loop above is
  // skipped until SetClipRects clears the flag.
  s.clippedAway = narrowed.empty();
  s.clip = std::move(narrowed);
  return s.clippedAway ? kNullRegion : s.clip.size() == 1 ? kSimpleRegion : kComplexRegion;
}

void PrinterDc::PatBlt(LONG x, LONG y, LONG cx, LONG cy, BYTE rop3) {
  State& s = *state_;
  // The sum is made in double, so a large x plus cx cannot overflow LONG.
  const RECTL rect = DeviceRect(TransformOf(s), x, y, double(x) + cx, double(y) + cy);
  Operation op = s.NewOperation(rect);
  op.what = BlitOp{rect, rop3};
  s.Record(std::move(op));
}

void PrinterDc::FillRect(const RECTL& rect, const LogBrush& brush) {
  State& s = *state_;
  const RECTL device = DeviceRect(TransformOf(s), rect.left, rect.top, rect.right, rect.bottom);
  Operation op = s.NewOperation(device);
  // Replaces the brush of this operation alone; the one selected in the DC stays.
  op.brush = brush;
  op.what = BlitOp{device, ROP3_PATCOPY};
  s.Record(std::move(op));
}

void PrinterDc::Polygon(const std::vector<PointD>& points, bool fill, bool stroke) {
  State& s = *state_;
  // Fewer than two points draw nothing and raise no error, even outside a page.
  if (points.size() < 2) return;
  const Affine m = TransformOf(s);
  PathOp path;
  path.figures.push_back({DevicePoints(m, points), true});
  path.fill = fill;
  path.stroke = stroke;
  path.winding = s.winding;
  // Only a stroke reaches beyond the outline, so the pen's width widens the bounds only then.
  Operation op = s.NewOperation(BoundsOf(path.figures[0].points, stroke ? PenMargin(s.pen, m) : 0));
  op.what = std::move(path);
  s.Record(std::move(op));
}

void PrinterDc::Rectangle(LONG left, LONG top, LONG right, LONG bottom) {
  Polygon(Corners(left, top, right, bottom), true, true);
}

void PrinterDc::Ellipse(LONG left, LONG top, LONG right, LONG bottom) {
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
  // About a quarter of the sum of both diameters, in logical units: radii 100 and 60 give 80
  // sides. The limits keep small ellipses round with 16 sides and large ones at 256.
  const int steps = std::clamp(int((rx + ry) * 0.5), 16, 256);
  std::vector<PointD> points;
  for (int i = 0; i < steps; ++i) {
    const double a = 2 * M_PI * i / steps;
    points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  // Sent on as a polygon, so the mapping, the pen and the brush apply to an ellipse just as to a
  // rectangle.
  Polygon(points, true, true);
}

void PrinterDc::MoveTo(LONG x, LONG y) { state_->position = {double(x), double(y)}; }

void PrinterDc::LineTo(LONG x, LONG y) {
  State& s = *state_;
  const Affine m = TransformOf(s);
  const PointD from = m.Apply(s.position), to = m.Apply({double(x), double(y)});
  s.position = {double(x), double(y)};
  // Line ends are whole pixels, unlike the sixteenths that paths keep; the factor 16 below turns
  // them back into 28.4 for the bounds.
  const POINTL a{LONG(std::lround(from.x)), LONG(std::lround(from.y))};
  const POINTL b{LONG(std::lround(to.x)), LONG(std::lround(to.y))};
  Operation op = s.NewOperation(BoundsOf({{a.x * 16, a.y * 16}, {b.x * 16, b.y * 16}}, PenMargin(s.pen, m)));
  op.what = LineOp{a, b};
  s.Record(std::move(op));
}

void PrinterDc::StretchDIBits(const RECTL& target, const RECTL& source, std::shared_ptr<const Image> image, BYTE rop3) {
  State& s = *state_;
  // The byte count is checked against height times stride because SharedImage lays a bitmap
  // straight over this memory.
  if (!image || image->width <= 0 || image->height <= 0 || (image->format != BMF_24BPP && image->format != BMF_1BPP) ||
      image->bgr.size() < std::size_t(image->height) * ImageStride(*image))
    Fail(ERROR_INVALID_PARAMETER, "bad image");
  const RECTL inImage{0, 0, image->width, image->height};
  const RECTL src = Intersect(source, inImage);
  // The source must lie wholly inside the image: if cutting it to the image changes any edge, the
  // call is refused rather than shortened.
  if (IsEmpty(src) || src.left != source.left || src.top != source.top || src.right != source.right ||
      src.bottom != source.bottom)
    Fail(ERROR_INVALID_PARAMETER, "source outside the image");
  const RECTL device = DeviceRect(TransformOf(s), target.left, target.top, target.right, target.bottom);
  Operation op = s.NewOperation(device);
  op.what = ImageOp{device, source, std::make_shared<SharedImage>(std::move(image)), rop3, s.stretchMode};
  s.Record(std::move(op));
}

void PrinterDc::SelectFont(const LOGFONTW& lf) { state_->font.Select(lf); }
const LOGFONTW& PrinterDc::LogFont() const { return state_->font.Logical(); }
FONTOBJ* PrinterDc::Font() { return state_->DeviceFont().get(); }

LOGFONTW PrinterDc::State::DeviceLogFont() const {
  // The font's height and width in logical units become pixels with the mapping's scale.
  const Affine m = TransformOf(*this);
  LOGFONTW device = font.Logical();
  // hypot gives the length of the mapped unit vector, so rotation does not change the size, and
  // the sign of lfHeight survives: -20 at scale 3 becomes -60, still a character height. An
  // lfWidth of 0 stays 0, the font's default width.
  device.lfHeight = DeviceCoordinate(device.lfHeight * std::hypot(m.m21, m.m22));
  device.lfWidth = DeviceCoordinate(device.lfWidth * std::hypot(m.m11, m.m12));
  return device;
}

const SharedFont& PrinterDc::State::DeviceFont() {
  return font.Realized(FontTarget{LONG(gdiInfo.ulLogPixelsX), LONG(gdiInfo.ulLogPixelsY), deviceFonts.get()},
                       DeviceLogFont());
}

void PrinterDc::TextOut(LONG x, LONG y, UINT options, const RECTL* rect, const WCHAR* text, UINT count, const INT* dx) {
  State& s = *state_;
  if (!s.inPage) Fail(ERROR_INVALID_PARAMETER, "drawing outside a page");
  const Affine m = TransformOf(s);
  TextOp run;
  // The run shares ownership of the font, so selecting another one before the page ends does not
  // take it from playback.
  run.font = s.DeviceFont();
  run.device = s.DeviceLogFont();
  run.text.assign(text, count);
  // Only the red, green and blue bytes are kept; the high byte of a COLORREF marks its kind.
  run.fore = s.textColor & 0xFFFFFF;
  run.back = s.bkColor & 0xFFFFFF;
  // Advances run along the baseline and so take the scale of the x axis. Without dx the list stays
  // empty, and a null pointer goes to the calls below.
  for (UINT i = 0; dx != nullptr && i < count; ++i)
    run.dx.push_back(DeviceCoordinate(dx[i] * std::hypot(m.m11, m.m12)));
  const PointD at = m.Apply({double(x), double(y)});
  PlacedRun placed =
      PlaceRun(run.font.get(), s.font.Logical(), at.x, at.y, text, count, run.dx.empty() ? nullptr : run.dx.data());
  run.origin = placed.origin;
  run.bars = std::move(placed.bars);
  // The string's background box bounds what it may touch, widened by half the widest glyph for
  // ink that leans past its cell (italics, overhangs).
  STROBJ* probe = CreateString(run.font.get(), run.origin, text, count, run.dx.empty() ? nullptr : run.dx.data());
  if (probe == nullptr) Fail(ERROR_INVALID_PARAMETER, "bad text");
  RECTL bounds = probe->rclBkGround;
  DeleteString(probe);
  // With a widest glyph of 30 pixels each side grows by 30 / 2 + 1 = 16.
  const LONG lean = LONG(run.font->cxMax / 2 + 1);
  if (!IsEmpty(bounds)) bounds = {bounds.left - lean, bounds.top, bounds.right + lean, bounds.bottom};
  auto widen = [&](const RECTL& r) {
    if (IsEmpty(r)) return;
    bounds = IsEmpty(bounds) ? r
                             : RECTL{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                                     std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
  };
  // The bars can lie outside the text's box, and whatever the bounds leave out may be skipped when
  // a band is played.
  for (const RECTL& bar : run.bars) widen(bar);
  const RECTL box = rect ? DeviceRect(m, rect->left, rect->top, rect->right, rect->bottom) : RECTL{};
  if (rect && (options & ETO_OPAQUE)) {
    run.opaque = box;
    widen(box);
  }
  Operation op = s.NewOperation(bounds);
  if (rect && (options & ETO_CLIPPED)) {
    std::vector<RECTL> clip;
    // ETO_CLIPPED narrows the clip of this operation only; the DC's own clip is untouched.
    for (const RECTL& area : op.clip.empty() ? std::vector<RECTL>{box} : op.clip)
      if (RECTL piece = Intersect(area, box); !IsEmpty(piece)) clip.push_back(piece);
    // Must return here: an empty list in an operation means no clipping, so recording it would
    // draw the whole text.
    if (clip.empty()) return;  // clipped away whole
    op.clip = std::move(clip);
  }
  op.what = std::move(run);
  s.Record(std::move(op));
}

SharedImage::SharedImage(std::shared_ptr<const Image> image) : image_(std::move(image)) {
  // The bitmap uses the image's own bytes, top row first, without copying them, so image_ has to
  // keep them alive as long as the surface exists.
  hsurf_ = EngCreateBitmap({image_->width, image_->height}, LONG(ImageStride(*image_)), image_->format, BMF_TOPDOWN,
                           const_cast<BYTE*>(image_->bgr.data()));
  so_ = hsurf_ ? EngLockSurface(hsurf_) : nullptr;
  if (so_ == nullptr) Fail(ERROR_OUTOFMEMORY, "image bitmap");
}

SharedImage::~SharedImage() {
  // The lock is given back before the surface is deleted; the shared image bytes are let go only
  // after both.
  EngUnlockSurface(so_);
  EngDeleteSurface(hsurf_);
}

}  // namespace platform::gdi
