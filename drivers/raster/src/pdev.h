#pragma once

// The PDEV, the per-DC record of the driver, with the page geometry block the drawing entries
// copy, and the process-wide job state shared by the PDEVs of one job.
#include <cstddef>
#include <mutex>

#include "build_column.h"
#include "driverrecord/records.h"
#include "driverrecord/stored_records.h"
#include "fax_worker.h"
#include "platformgdi/ddi.h"
#include "tavpjlkit/tavpjlkit.h"

namespace qx71xpgd {

struct HalftoneHolder;

inline constexpr DWORD kPdevSize = 17768;
inline constexpr DWORD kFaxPdevSize = 21032;
inline constexpr DWORD kAborted = 0x80000000;
inline constexpr std::size_t kDocumentNameChars = 512;
inline constexpr std::size_t kPrinterNameChars = 260;
inline constexpr std::size_t kPublicDevmodeBytes = 220;
inline constexpr std::size_t kPrivateCopyBytes = 864;  // the private part from DEVMODE offset 224
inline constexpr std::size_t kFaxPrivateCopyBytes = 4856;
inline constexpr std::size_t kMaxJobDevmodeBytes = sizeof(driverrecord::DriverDevmode);

// A paper of the paper table: sizes in tenths of a millimetre, portrait.
struct Paper {
  SHORT Code = 0;         // the PJL library's paper index; custom sizes 257 and up
  SHORT DevmodeSize = 0;  // dmPaperSize
  SHORT Width = 0;
  SHORT Length = 0;
  SHORT RotatePortrait = 0;
  SHORT RotateLandscape = 1;
};

// The page geometry the drawing entries copy ("PDEV" at both ends).
struct PageRecord {
  char Signature[4];
  LONG PageWidth, PageHeight;            // pixels
  LONG PrintableWidth, PrintableHeight;  // page size less both margins
  LONG LeftMargin, TopMargin;            // 18 pixels per 100 dpi
  LONG BitmapWidth, BitmapHeight;        // rounded to 32
  LONG RowBytes;
  LONG Planes, BitsPerPixel;
  LONG BmpRotate;
  LONG Copies;
  LONG Resolution;  // dpi
  LONG PageCounter;
  LONG BandCounter;
  DWORD JobId;
  LONG PagePending, PageStarted, PageDrawn;
  LONG BandPosition;
  LONG Landscape;
  // Placement: pages per sheet, order code, grid (rows and columns by the deciding orientation).
  LONG PagesPerSheet, Order, Rows, Columns;
  LONG Booklet, FitScale, ZoomPerMille, Scaled;
  LONG Border, BorderWidth;
  // The document paper (page's orientation) and the first page's, with the first page's zoom and
  // orientation; JobPages as the page started.
  LONG DocWidth, DocLength;
  LONG FirstDocWidth, FirstDocLength, FirstZoom, FirstLandscape;
  LONG JobPagesAtStart;
  // The page's own orientation and the first page's; the job's remembered vertical offset of a
  // portrait page among landscape ones.
  LONG PageLandscape, FirstPageLandscape;
  LONG RememberedOffset;
  LONG ScaledRendering;  // the settings' scaled-rendering switch: stretches apply the zoom themselves
  // Where the rows go on the sheet: the margins the rows are moved by (the fax build's come from
  // its paper table's offsets).
  LONG RowMarginX, RowMarginY;
  char EndSignature[4];
};

// The settings the driver resolved for a PDEV.
struct Settings {
  INT PaperIndex;  // into the paper table
  INT SourceIndex;
  INT Landscape;
  INT Copies;
  INT Collate;
  INT ResolutionIndex;
  INT PriorityCode;
  INT PaperCode;  // of the sheet: the paper's, the output paper's or the booklet's
  INT CountryCode;
  INT Contrast;
  INT NoBlankPaperOutMode;
  INT SlowSpeedUi;
  INT NupPjlCommandSend;
  driverrecord::PrinterData Record;  // the settings groups in force
  driverrecord::DitherDefinition Dither;
};

struct PdevCore {
  char Signature[4];   // "Slot"
  char Signature2[4];  // "PHCT"
  DWORD Size;
  DWORD Status;
  INT DevId;
  HANDLE Printer;
  HDEV Engine;
  HSURF Surface;
  SURFOBJ* LastSurface;
  BYTE* PageBitmap;    // 1 white, 0 black
  BYTE* StrokeBitmap;  // stride × height
  LONG SurfaceWidth, SurfaceHeight, Stride;
  std::size_t BitmapBytes;
  LONG BitmapHandedOver;  // a reset gave the bitmap to the new PDEV
  LONG CarriedSheet;
  HPALETTE Palette;
  Settings Resolved;
  DEVMODEW Devmode[2];
  INT HasDevmode;
  INT CustomCount;
  // The fax build has no custom papers: its longer private part runs on over their room.
  BYTE PrivateCopy[kPrivateCopyBytes];
  driverrecord::CustomPaperEntry Custom[driverrecord::kCustomPaperSlots];
  Paper Papers[64];
  INT PaperCount;
  PageRecord Page;
  // Duplex: back side of the sheet, back flip, first-page flip, binding edge and shifts in pixels
  // (front horizontal, back horizontal, front vertical, back vertical).
  LONG Duplex, BackSide, BackFlip, FirstPageFlip, BindingEdge;
  LONG Shift[4];
  // The settings' edge and the back flip the sheet after a corrected one returns to.
  LONG EdgeChangePending, SavedEdge, SavedBackFlip;
  LONG Casset;
  LONG ForPrintJob;
  WCHAR DocumentName[kDocumentNameChars + 1];
  WCHAR PrinterName[kPrinterNameChars];
  WCHAR PortName[kPrinterNameChars];
  WCHAR DriverName[kPrinterNameChars];
  WCHAR LogAddress[kPrinterNameChars];
  HalftoneHolder* Halftone;  // the document's screen (pdev_halftone.h)
  ULONG TextColours[2];      // background, foreground: the palette glyphs are drawn with
};

struct Pdev : PdevCore {
  BYTE Reserved[kPdevSize - sizeof(PdevCore) - 8];
  char TailSignature[4];   // "PHCT"
  char TailSignature2[4];  // "SDEV"
};
static_assert(sizeof(Pdev) == kPdevSize);

// The fax build's PDEV ends with its worker's record.
struct FaxPdev : PdevCore {
  BYTE Reserved[kFaxPdevSize - sizeof(PdevCore) - 8 - sizeof(FaxWorkerBlock)];
  char TailSignature[4];   // "PHCT"
  char TailSignature2[4];  // "SDEV"
  FaxWorkerBlock Worker;
};
static_assert(sizeof(FaxPdev) == kFaxPdevSize);
static_assert(offsetof(PdevCore, Custom) == offsetof(PdevCore, PrivateCopy) + kPrivateCopyBytes &&
              kPrivateCopyBytes + sizeof(PdevCore::Custom) >= kFaxPrivateCopyBytes);

// The signatures near the PDEV's end, where the build puts them.
char* TailSignatures(PdevCore& pdev);
// The fax build's worker record of a PDEV.
FaxWorkerBlock& WorkerOf(PdevCore& pdev);
static_assert(sizeof(PageRecord) % 4 == 0);

// What the previous page of the job left for the next (blank back pages, binding).
struct PreviousPage {
  SHORT PaperSize;  // dmPaperSize
  LONG Landscape;
  LONG BindingEdge;
  BYTE Records[sizeof(PAGEINFO) + sizeof(PAGEHEADER)];
  LONG Width, Height, Stride;
  bool Valid;
};

// The job of this process, shared by its PDEVs, guarded by the driver lock.
struct DriverJobState {
  bool PageSent;
  INT JobPages;
  INT InsertedBlanks;
  bool StartDocSeen;
  bool SheetCarried;
  bool JobOpen;  // the library's job is open for JobId
  DWORD JobId;
  HANDLE JobPrinter;
  bool WriteFailed;  // a spool write failed or took nothing
  // Page 1's values.
  LONG FirstLandscape, FirstPageLandscape, FirstBmpRotate, FirstZoom;
  SHORT FirstPaperSize;
  INT FirstPaperCode, FirstPaperIndex;
  LONG FirstDocWidth, FirstDocLength;
  LONG FirstBindingEdge;
  PreviousPage Previous;
  BYTE FirstDevmode[kMaxJobDevmodeBytes];
  std::size_t FirstDevmodeBytes;
  WCHAR ClientAddress[16];
  LONG RememberedOffset;  // placement's vertical offset of a turned page
  bool OffsetRemembered;
};

DriverJobState& JobState();
void ClearJobState();
bool JobInProgress();
std::mutex& DriverLock();

// The PDEV a surface belongs to, or null (wrong signature, cancelled job); gives the surface
// the page bitmap when it has no bits yet.
Pdev* PdevFromSurface(SURFOBJ* pso);
// The PDEV behind a handle when its signatures hold.
Pdev* CheckedPdev(DHPDEV dhpdev);

}  // namespace qx71xpgd
