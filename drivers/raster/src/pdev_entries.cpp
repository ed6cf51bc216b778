// PDEV and surface life: creation with the settings and geometry, the surface over the page
// bitmap, and the carrying of a job from one PDEV to the next at a reset.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "driver_files.h"
#include "driverrecord/settings.h"
#include "entries.h"
#include "fax_records.h"
#include "geometry.h"
#include "handoff.h"
#include "paper_table.h"
#include "pdev.h"
#include "pdev_halftone.h"
#include "platform/spooler.h"
#include "settings.h"

namespace qx71xpgd {

namespace {

using driverrecord::DriverDevmode;

// Copies at most capacity - 1 characters and then terminates, so "ABCDE" into a capacity of 4
// gives "ABC". A null source gives an empty string. The terminator is written in every case, so
// capacity must be at least 1.
void CopyText(WCHAR* to, std::size_t capacity, const WCHAR* from) {
  std::size_t i = 0;
  for (; from != nullptr && from[i] != 0 && i + 1 < capacity; ++i) to[i] = from[i];
  to[i] = 0;
}

// The queue's name and port as the spooler gives them.
void ReadQueue(Pdev& pdev, std::u16string* server = nullptr) {
  // The first call only asks for the size, the second fills the buffer. If either fails the names
  // stay as they were, which is empty for the zero-filled records EnablePdev passes in.
  DWORD needed = 0;
  GetPrinterW(pdev.Printer, 2, nullptr, 0, &needed);
  if (needed == 0) return;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(pdev.Printer, 2, buffer.data(), needed, &needed)) return;
  // The strings info points to lie inside buffer, so they have to be copied out before this
  // function returns.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  CopyText(pdev.PrinterName, kPrinterNameChars, info->pPrinterName);
  CopyText(pdev.PortName, kPrinterNameChars, info->pPortName);
  CopyText(pdev.DriverName, kPrinterNameChars, info->pDriverName);
  if (server != nullptr && info->pServerName != nullptr) *server = info->pServerName;
}

// The fax build's dialog worker for this application's device context.
void StartWorker(Pdev& pdev) {
  FaxWorkerSource source;
  source.printerName = pdev.PrinterName;
  // The queue is read again here because the earlier read in EnablePdev did not ask for the server
  // name. The PDEV's name fields are rewritten along the way.
  ReadQueue(pdev, &source.serverName);
  source.simpleMode = pdev.Resolved.Record.ExtendedSettings.FaxBrowser;
  source.httpPort = pdev.Resolved.Record.CommSettings.HttpPort;
  StartFaxDialogThread(source, WorkerOf(pdev));
}

// Whether the DC prints the job (its logical address names the port) or only asks.
bool ForPrintJob(const Pdev& pdev) {
  // The order of the tests matters. With port "LPT1:", the address "LPT1:" alone is only a query,
  // while "Office, LPT1:" is a job. An address that does not mention the port at all is decided by
  // whether a document start was seen.
  const std::u16string_view address = pdev.LogAddress, port = pdev.PortName;
  if (address.find(u", Port") != std::u16string_view::npos) return true;
  if (address.empty()) return JobState().PageSent && JobState().JobPages > 0;
  // An empty port would be found in any address by the search below, so it has to be ruled out
  // first.
  if (port.empty()) return false;
  if (address == port) return false;
  if (address.find(port) != std::u16string_view::npos) return true;
  return JobState().StartDocSeen;
}

// The job's first DEVMODE decides the N-up layout of every later PDEV of the job.
void KeepJobLayout(DriverDevmode& devmode) {
  DriverJobState& job = JobState();
  // Outside a job, this DEVMODE is stored as the candidate for the job's first one. Each further
  // PDEV made before a job is in progress replaces it.
  if (!JobInProgress()) {
    std::memcpy(job.FirstDevmode, &devmode, sizeof devmode);
    job.FirstDevmodeBytes = sizeof devmode;
    return;
  }
  // A differing size means that no DEVMODE of this kind has been stored, so there is nothing to
  // take over.
  if (job.FirstDevmodeBytes != sizeof devmode) return;
  DriverDevmode first;
  std::memcpy(&first, job.FirstDevmode, sizeof first);
  // A first layout of 0 imposes nothing, and an equal layout needs no change. With 3 stored and 0
  // arriving, the stored settings groups are copied over the new ones.
  const INT firstLayout = first.Private.LayoutSettings.NupLayout;
  if (firstLayout == 0 || firstLayout == devmode.Private.LayoutSettings.NupLayout) return;
  auto& paper = devmode.Private.PaperSettings;
  // The group copy below overwrites these values, so they are set aside and put back afterwards:
  // paper, source, orientation, cover and user stay those of the new DEVMODE.
  const INT paperCode = paper.PaperCode, source = paper.PaperSource, orientation = paper.Orientation,
            coverPaper = paper.CoverPaper, coverOrientation = paper.CoverOrientation;
  const auto user = devmode.Private.AuthUserInfo;
  driverrecord::PrinterData groups{};
  driverrecord::CopyGroupsFromDevmode(first, groups);
  driverrecord::CopyGroupsToDevmode(groups, devmode);
  devmode.Private.AuthUserInfo = user;
  paper.PaperCode = paperCode, paper.PaperSource = source, paper.Orientation = orientation;
  paper.CoverPaper = coverPaper, paper.CoverOrientation = coverOrientation;
}

// The old PDEV's pending page and its bitmap go to the new PDEV.
void HandOverPendingPage(Pdev& old, Pdev& fresh) {
  // Callers must have checked that both PDEVs have the same BitmapBytes, since the buffer is used
  // at the new PDEV's size. It must run once per pair: a second run would free the bitmap just
  // handed over.
  std::free(fresh.PageBitmap);
  fresh.PageBitmap = old.PageBitmap;
  // From here the new PDEV owns the buffer. The old one still points to it, and this flag keeps
  // DisableSurface and DisablePdev from freeing it there.
  old.BitmapHandedOver = 1;
  PageRecord& to = fresh.Page;
  const PageRecord& from = old.Page;
  to.PagesPerSheet = from.PagesPerSheet;
  to.PagePending = from.PagePending;
  to.PageStarted = from.PageStarted;
  to.PageDrawn = from.PageDrawn;
  to.BandPosition = from.BandPosition;
}

// The old page's orientation and paper replace the new DEVMODE's, in the PDEV and its DEVMODE
// copies; the page geometry follows them.
void CarryPaper(const Pdev& old, Pdev& fresh) {
  for (DEVMODEW& dm : fresh.Devmode) {
    if (!old.HasDevmode) break;
    dm.dmOrientation = old.Devmode[0].dmOrientation;
    dm.dmPaperSize = old.Devmode[0].dmPaperSize;
    dm.dmPaperLength = old.Devmode[0].dmPaperLength;
    dm.dmPaperWidth = old.Devmode[0].dmPaperWidth;
  }
  auto& paper = fresh.Resolved.Record.PaperSettings;
  paper.Orientation = old.Resolved.Record.PaperSettings.Orientation;
  paper.PaperCode = old.Resolved.Record.PaperSettings.PaperCode;
  fresh.Resolved.Landscape = old.Resolved.Landscape;
  fresh.Resolved.PaperIndex = old.Resolved.PaperIndex;
  fresh.Resolved.PaperCode = old.Resolved.PaperCode;
  std::memcpy(fresh.Papers, old.Papers, sizeof fresh.Papers);
  fresh.PaperCount = old.PaperCount;
  // Has to come last, because the geometry depends on the paper fields set above. ResetPdev
  // compares BitmapBytes only after this call.
  ComputePageGeometry(fresh);
}

}  // namespace

// Works in three stages: the caller's DEVMODE is read, validated and written back; a zero-filled
// PDEV is allocated and filled from it and the queue; GDIINFO and DEVINFO are then derived from
// the finished PDEV. Null is returned for an unreadable DEVMODE or a failed allocation. Without a
// DEVMODE, the resolved settings alone supply resolution and copies, and HasDevmode stays 0.
DHPDEV EnablePdev(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                  ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  std::lock_guard guard(DriverLock());
  auto devmode = std::make_unique<DriverDevmode>();
  if (pdm != nullptr) {
    if (!ReadCallerDevmode(*pdm, *devmode)) return nullptr;
    Paper papers[kMaxPapers];
    const auto& custom = devmode->Private.CustomPapers;
    // The count comes from the caller's data, so it is held to the slots that exist before it
    // sizes the span: -1 becomes 0.
    const INT count = std::clamp(devmode->Private.CustomPaperCount, 0, driverrecord::kCustomPaperSlots);
    const int paperCount = BuildPaperTable(std::span(custom, static_cast<std::size_t>(count)), papers);
    const bool usMeasure = driverrecord::IsUsMeasure();
    if (!ValidateDevmode(*devmode, std::span(papers, static_cast<std::size_t>(paperCount)), usMeasure, DriverIni())) {
      // Rebuilt in place from the queue's record; the caller gets it without the password.
      auto record = std::make_unique<driverrecord::PrinterData>();
      // ReadQueue needs a PDEV to write to and the real one is not allocated yet, so a temporary
      // one carries the printer handle and receives the queue's name.
      Pdev probe{};
      probe.Printer = hDriver;
      ReadQueue(probe);
      const bool stored = ReadPrinterData(probe.PrinterName, hDriver, *record);
      const int builtIn = BuildPaperTable({}, papers);
      DevmodeFromPrinterData(*devmode, stored ? record.get() : nullptr,
                             std::span(papers, static_cast<std::size_t>(builtIn)), usMeasure);
    }
    // Comes before the copy for the caller is made, so that the caller also sees the settings
    // taken from the job's first DEVMODE.
    KeepJobLayout(*devmode);
    // The password is removed from a copy, because the working DEVMODE is still needed complete to
    // set up the PDEV.
    auto outgoing = std::make_unique<DriverDevmode>(*devmode);
    driverrecord::ScrubPassword(*outgoing);
    WriteCallerDevmode(*outgoing, *pdm);
  }

  // The size comes from the column, not from sizeof(Pdev), and DisablePdev clears the same number
  // of bytes. Zero filling matters: EnableSurface and DisablePdev take a null pointer to mean that
  // nothing has been allocated.
  auto* pdev = static_cast<Pdev*>(std::calloc(1, Column().pdevSize));
  if (pdev == nullptr) return nullptr;
  pdev->Printer = hDriver;
  ReadQueue(*pdev);
  CopyText(pdev->LogAddress, kPrinterNameChars, pwszLogAddress);
  MatchPaperForm(*pdev, pdm != nullptr ? devmode.get() : nullptr);
  if (pdev->PaperCount == 0) pdev->PaperCount = BuildPaperTable({}, pdev->Papers);

  // The signatures are plain bytes without a terminator, 4, 4 and 8 long. Entry points that go
  // through CheckedPdev depend on them.
  std::memcpy(pdev->Signature, "Slot", 4);
  std::memcpy(pdev->Signature2, "PHCT", 4);
  std::memcpy(TailSignatures(*pdev), "PHCTSDEV", 8);
  pdev->Size = Column().pdevSize;
  pdev->DevId = Column().devId;
  pdev->Page.Resolution = ResolutionOfIndex(pdev->Resolved.ResolutionIndex);
  pdev->Page.Copies = pdev->Resolved.Copies;
  if (pdm != nullptr) {
    // dmPrintQuality may hold a negative DMRES code instead of a resolution. The resolved dpi goes
    // into all three fields, and further down into the page record, so that they agree.
    const SHORT dpi = ResolutionOfQuality(devmode->Public.dmPrintQuality);
    devmode->Public.dmPrintQuality = devmode->Public.dmYResolution = dpi;
    devmode->Public.dmLogPixels = static_cast<WORD>(dpi);
    pdev->Devmode[0] = pdev->Devmode[1] = devmode->Public;
    if (FaxBuild()) {
      auto fax = std::make_unique<driverrecord::fax::DriverDevmode>();
      // PrivateCopy holds the record in the form of the running build, so the fax build converts
      // the DEVMODE before taking the bytes.
      ToFaxForm(*devmode, *fax);
      std::memcpy(pdev->PrivateCopy, reinterpret_cast<const BYTE*>(fax.get()) + 224, kFaxPrivateCopyBytes);
    } else {
      std::memcpy(pdev->PrivateCopy, reinterpret_cast<const BYTE*>(devmode.get()) + 224, kPrivateCopyBytes);
    }
    pdev->HasDevmode = 1;
    pdev->Page.Resolution = dpi;
    pdev->Page.Copies = devmode->Public.dmCopies;
  }
  // Needs LogAddress and PortName, which were filled above.
  pdev->ForPrintJob = ForPrintJob(*pdev);
  ComputePageGeometry(*pdev);

  GDIINFO info;
  FillGdiInfo(*pdev, info);
  // The caller's structure may be shorter than ours, so only the part that fits is copied. The
  // same goes for DEVINFO below.
  if (pdevcaps != nullptr) std::memcpy(pdevcaps, &info, std::min<std::size_t>(cjCaps, sizeof info));
  DEVINFO devInfo;
  FillDevInfo(*pdev, devInfo);
  if (pdi != nullptr) std::memcpy(pdi, &devInfo, std::min<std::size_t>(cjDevInfo, sizeof devInfo));
  if (phsurfPatterns != nullptr) std::fill_n(phsurfPatterns, cPat, nullptr);
  if (FaxBuild()) StartWorker(*pdev);
  return reinterpret_cast<DHPDEV>(pdev);
}

// The engine handle arrives only after EnablePdev has returned. EnableSurface passes it to
// EngAssociateSurface, so this call has to come first.
void CompletePdev(DHPDEV dhpdev, HDEV hdev) {
  std::lock_guard guard(DriverLock());
  if (Pdev* pdev = CheckedPdev(dhpdev)) pdev->Engine = hdev;
}

void DisablePdev(DHPDEV dhpdev) {
  std::lock_guard guard(DriverLock());
  Pdev* pdev = CheckedPdev(dhpdev);
  if (pdev == nullptr) return;
  if (pdev->Palette != nullptr) EngDeletePalette(pdev->Palette);
  // A page bitmap that was handed over at a reset belongs to the new PDEV and must survive this
  // one.
  if (!pdev->BitmapHandedOver) std::free(pdev->PageBitmap);
  std::free(pdev->StrokeBitmap);
  // Has to precede the clearing below, which would wipe the only pointer to the halftone holder.
  ReleasePdevHalftone(*pdev);
  // Cleared so a stale handle never passes the signature check.
  std::memset(static_cast<void*>(pdev), 0, Column().pdevSize);
  std::free(pdev);
}

HSURF EnableSurface(DHPDEV dhpdev) {
  std::lock_guard guard(DriverLock());
  Pdev* pdev = CheckedPdev(dhpdev);
  if (pdev == nullptr) return nullptr;
  const std::size_t bytes = pdev->BitmapBytes;
  // A bitmap that is already there came from ResetPdev with pages drawn on it. It is kept as it is
  // and the sheet is marked as carried; otherwise a zeroed buffer of twice BitmapBytes is
  // allocated.
  if (pdev->PageBitmap != nullptr) {
    JobState().SheetCarried = true;
    pdev->CarriedSheet = 1;
  } else {
    pdev->PageBitmap = static_cast<BYTE*>(std::calloc(2, bytes));
  }
  pdev->StrokeBitmap = static_cast<BYTE*>(std::calloc(1, bytes));
  pdev->Page.PageDrawn = 0;
  HSURF surface = nullptr;
  // The PDEV itself serves as the surface's device handle, so the engine hands it back with each
  // drawing call on this surface.
  if (pdev->PageBitmap != nullptr && pdev->StrokeBitmap != nullptr)
    surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), SIZEL{pdev->SurfaceWidth, pdev->SurfaceHeight},
                                     GraphicEnhanced(*pdev) ? BMF_24BPP : BMF_1BPP);
  // Only an unscaled page without the PaintApplication setting is banded. If marking or
  // associating fails, the surface is deleted and the common failure path below runs.
  const bool banding = pdev->Page.FitScale == 0 && pdev->Resolved.Record.PaperSettings.PaintApplication == 0;
  if (surface != nullptr && banding && !EngMarkBandingSurface(surface)) {
    EngDeleteSurface(surface);
    surface = nullptr;
  }
  if (surface != nullptr && !EngAssociateSurface(surface, pdev->Engine, 0x4FB)) {
    EngDeleteSurface(surface);
    surface = nullptr;
  }
  if (surface == nullptr) {
    // A carried bitmap is freed here too, since this PDEV owns it by now. Both pointers are
    // cleared so that DisablePdev does not free them again.
    std::free(pdev->PageBitmap);
    std::free(pdev->StrokeBitmap);
    pdev->PageBitmap = pdev->StrokeBitmap = nullptr;
    return nullptr;
  }
  pdev->Surface = surface;
  return surface;
}

void DisableSurface(DHPDEV dhpdev) {
  std::lock_guard guard(DriverLock());
  Pdev* pdev = CheckedPdev(dhpdev);
  if (pdev == nullptr) return;
  if (pdev->Surface != nullptr) EngDeleteSurface(pdev->Surface);
  // The flag is cleared here, so the pointer must be cleared as well: otherwise DisablePdev would
  // free a bitmap the new PDEV is using.
  if (pdev->BitmapHandedOver)
    pdev->BitmapHandedOver = 0;
  else
    std::free(pdev->PageBitmap);
  pdev->PageBitmap = nullptr;
  std::free(pdev->StrokeBitmap);
  pdev->StrokeBitmap = nullptr;
  pdev->Surface = nullptr;
  ReleaseSheetBuffer();
}

// Carries the counters and user data over first, then deals with a pending sheet: it is sent from
// the old PDEV, moved to the new one, or, for a scaled single page, moved along with its paper.
BOOL ResetPdev(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  std::lock_guard guard(DriverLock());
  Pdev* old = CheckedPdev(dhpdevOld);
  Pdev* fresh = CheckedPdev(dhpdevNew);
  if (old == nullptr || fresh == nullptr) return FALSE;
  PageRecord& from = old->Page;
  PageRecord& to = fresh->Page;
  to.PageCounter = from.PageCounter;
  to.JobId = from.JobId;
  fresh->BackSide = old->BackSide;
  std::memcpy(fresh->DocumentName, old->DocumentName, sizeof fresh->DocumentName);
  // EnablePdev returns the DEVMODE without its password, so a new PDEV made from that DEVMODE
  // would lack it. The old PDEV still has it.
  auto& user = fresh->Resolved.Record.AuthUserInfo;
  user.User = old->Resolved.Record.AuthUserInfo.User;
  std::memcpy(user.Password, old->Resolved.Record.AuthUserInfo.Password, sizeof user.Password);
  user.SecurePrint = old->Resolved.Record.AuthUserInfo.SecurePrint;

  const INT oldLayout = old->Resolved.Record.LayoutSettings.NupLayout;
  const INT newLayout = fresh->Resolved.Record.LayoutSettings.NupLayout;
  const LONG n = std::max<LONG>(from.PagesPerSheet, 1);
  BOOL result = TRUE;
  // A cancelled job's PDEV hands no sheet on.
  if (from.PageCounter > 0 && old->PageBitmap != nullptr && from.PagePending && !(old->Status & kAborted)) {
    // With 4 pages a sheet, page 8 completes a sheet (8 % 4 is 0) and page 6 leaves one half
    // filled.
    const bool complete = n == 1 || from.PageCounter % n == 0;
    // A sheet the new layout cannot continue goes out partly filled, as at the end of a document.
    const bool orphaned = n > 1 && oldLayout != newLayout;
    if ((complete || orphaned) && from.BandPosition != 0) {
      // Cleared before sending, because both hand-over steps below require a pending page and must
      // not move a sheet that has gone out.
      from.PagePending = 0;
      SURFOBJ* surface = old->LastSurface;
      if (surface == nullptr) {
        old->Status |= kAborted;
        return FALSE;
      }
      // A failed send makes the result FALSE, but the function still runs to its end.
      result = SendPageImage(*old, surface) ? TRUE : FALSE;
      from.PageStarted = 0;
      from.BandPosition = 0;
    }
  }
  // A sheet that is still filling moves with its bitmap to the new PDEV.
  if (n > 1 && oldLayout == newLayout && from.PagePending && old->PageBitmap != nullptr &&
      old->BitmapBytes == fresh->BitmapBytes) {
    HandOverPendingPage(*old, *fresh);
  }
  // A scaled single page still pending keeps the paper and orientation it was drawn for, so
  // its geometry and bitmap carry over unchanged.
  const auto& oldPaper = old->Resolved.Record.PaperSettings;
  // Zoom is in thousandths, so 1000 means actual size.
  const bool scaled = oldPaper.Zoom != 1000 || oldPaper.FitToPaper != 0;
  if (n == 1 && !from.Booklet && scaled && from.PagePending) {
    CarryPaper(*old, *fresh);
    to.PageCounter = from.PageCounter;
    to.Booklet = from.Booklet;
    if (old->PageBitmap != nullptr && old->BitmapBytes == fresh->BitmapBytes) HandOverPendingPage(*old, *fresh);
  }
  return result;
}

}  // namespace qx71xpgd
