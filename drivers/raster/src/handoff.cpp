// Sheets to the PJL job library: the page records filled from the PDEV, the bitmap file header
// and the rows of the physical page; blank back pages where duplex needs them; the spool
// callback that writes the library's job to the spooler.
#include "handoff.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "build_column.h"
#include "geometry.h"
#include "placement.h"
#include "platform/spooler.h"

namespace qx71xpgd {

namespace {

constexpr DWORD kSpoolPiece = 0x80000;
enum { kFrontH, kBackH, kFrontV, kBackV };

bool IsRotationPaper(INT code) { return code == 0 || code == 1 || code == 3 || code == 9 || code == 21; }

// The bytes of the sheet being built, kept from sheet to sheet (the driver's entries run under its
// lock): a sheet's 4 MB are had once, not again for every page. ReleaseSheetBuffer gives them back.
std::vector<BYTE>& SheetBytes() {
  static std::vector<BYTE> bytes;
  return bytes;
}

// A sheet's bytes as the library takes them: records, bitmap file header, rows.
class PageBuffer {
 public:
  PageBuffer() : bytes_(SheetBytes()) { bytes_.clear(); }
  bool Append(const void* data, std::size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    try {
      bytes_.insert(bytes_.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  std::vector<BYTE>& Bytes() { return bytes_; }

 private:
  std::vector<BYTE>& bytes_;
};

// `size` more bytes of `fill` at the end; null when they cannot be had.
BYTE* Grow(std::vector<BYTE>& bytes, std::size_t size, BYTE fill) {
  try {
    bytes.resize(bytes.size() + size, fill);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return bytes.data() + bytes.size() - size;
}

PAGEBITMAPFILEHEADER BitmapHeader(LONG width, LONG height) {
  const DWORD rows = static_cast<DWORD>((width + 31) / 32 * 4) * static_cast<DWORD>(height);
  PAGEBITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfSize = 62 + rows;
  header.bfOffBits = 62;
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 1;
  header.biSizeImage = rows;
  header.biXPelsPerMeter = header.biYPelsPerMeter = 7874;
  header.Palette[0] = 0x00000000;
  header.Palette[1] = 0x00FFFFFF;
  return header;
}

BYTE ReverseBits(BYTE v) {
  v = static_cast<BYTE>((v & 0xF0) >> 4 | (v & 0x0F) << 4);
  v = static_cast<BYTE>((v & 0xCC) >> 2 | (v & 0x33) << 2);
  return static_cast<BYTE>((v & 0xAA) >> 1 | (v & 0x55) << 1);
}

// Black pixels of one source row into an output row, moved by the margin and the shift and
// mirrored when the side is turned. A byte at a time: each source byte's black bits are ANDed
// into the output at their bit position (reversed for a mirror); wholly white bytes are skipped.
// Unmirrored, the source bytes wholly inside the range whose place is inside the row go in one
// run: each output byte takes its bits from two neighbouring source bytes, a loop the compiler
// does many bytes at a time.
void CopyRowShifted(const BYTE* source, BYTE* out, LONG width, LONG margin, LONG shift, bool flip) {
  const LONG first = std::max<LONG>(-shift, 0);
  const LONG last = std::min<LONG>(first + width - 2 * margin - std::abs(shift), width);
  if (last <= first) return;
  const LONG move = shift + margin;
  LONG runFirst = 0, runEnd = 0;  // the source bytes of the run
  if (!flip) {
    const LONG bytes = move >> 3, bit = move & 7;
    runFirst = std::max<LONG>((first + 7) / 8, -bytes);
    runEnd = std::min<LONG>(last / 8, width / 8 - bytes - (bit != 0));
    if (runFirst < runEnd) {
      BYTE* to = out + bytes;
      to[runFirst] &= static_cast<BYTE>((source[runFirst] >> bit) | (0xFF00 >> bit));
      for (LONG byte = runFirst + 1; byte < runEnd; ++byte)
        to[byte] &= static_cast<BYTE>(((source[byte - 1] << 8) | source[byte]) >> bit);
      if (bit != 0) to[runEnd] &= static_cast<BYTE>((source[runEnd - 1] << (8 - bit)) | (0xFF >> bit));
    }
  }
  for (LONG byte = first / 8; byte * 8 < last; ++byte) {
    if (byte >= runFirst && byte < runEnd) {
      byte = runEnd - 1;
      continue;
    }
    BYTE v = source[byte];
    if (v == 0xFF) continue;
    const LONG x0 = byte * 8;
    if (x0 < first) v |= static_cast<BYTE>(0xFF00 >> (first - x0));  // pixels left of the range
    if (x0 + 8 > last) v |= static_cast<BYTE>(0xFF >> (last - x0));  // pixels right of it
    if (v == 0xFF) continue;
    LONG position = x0 + move;
    if (flip) {
      v = ReverseBits(v);
      position = width - 8 - position;
    }
    const LONG at = position >> 3, bit = position & 7;
    if (at >= 0 && at + (bit != 0) < width / 8) {
      out[at] &= static_cast<BYTE>((v >> bit) | (0xFF00 >> bit));
      if (bit != 0) out[at + 1] &= static_cast<BYTE>((v << (8 - bit)) | (0xFF >> bit));
      continue;
    }
    for (LONG k = 0; k < 8; ++k) {  // at the bitmap's edge: pixel by pixel
      if ((v >> (7 - k)) & 1) continue;
      const LONG to = position + k;
      if (to >= 0 && to < width) out[to / 8] &= static_cast<BYTE>(~(0x80 >> (to % 8)));
    }
  }
}

// XChgImage of a built sheet; the spool writes it caused must all have succeeded.
bool Exchange(std::vector<BYTE>& bytes) {
  const bool exchanged = XChgImage(bytes.data(), static_cast<DWORD>(bytes.size())) != FALSE;
  bytes.clear();
  return exchanged && !JobState().WriteFailed;
}

// A white page with the previous page's records, before a page that must start a new sheet.
bool SendBlankPage(Pdev& pdev) {
  DriverJobState& job = JobState();
  ++job.JobPages;
  ++job.InsertedBlanks;
  pdev.Page.PageCounter = job.JobPages;
  bool ok = true;
  if (pdev.Resolved.NoBlankPaperOutMode == 0 && job.Previous.Valid) {
    const PreviousPage& previous = job.Previous;
    PageBuffer buffer;
    const PAGEBITMAPFILEHEADER header = BitmapHeader(previous.Width, previous.Height);
    ok = buffer.Append(previous.Records, sizeof previous.Records) && buffer.Append(&header, sizeof header) &&
         Grow(buffer.Bytes(), static_cast<std::size_t>(previous.Stride) * static_cast<std::size_t>(previous.Height),
              0xFF) != nullptr &&
         Exchange(buffer.Bytes());
  }
  pdev.BackSide = 0;
  pdev.BackFlip = 0;
  return ok;
}

bool TopEdge(LONG edge) { return edge == 0 || edge == 3; }
LONG SwapSideEdge(LONG edge) { return edge == 1 ? 2 : edge == 2 ? 1 : edge; }

// The rotation of a one-page sheet (R), with the duplex rules that keep each side's binding:
// O this page's orientation, FO the first page's, PO the previous page's, CO the cover's, E
// the binding edge. A turn sets R and makes the PDEV's rotation value 1.
LONG DuplexRotation(Pdev& pdev, SHORT paperSize, LONG rotate) {
  PageRecord& page = pdev.Page;
  const DriverJobState& job = JobState();
  const bool o = pdev.Resolved.Landscape != 0;
  if (o && IsRotationPaper(pdev.Resolved.PaperCode)) rotate = 0;  // the device turns these itself
  if (!pdev.Duplex) return rotate;
  const bool fo = job.FirstPageLandscape != 0;
  const bool po = job.Previous.Landscape != 0;
  const bool same = job.Previous.Valid && paperSize == job.Previous.PaperSize;
  const bool front = page.PageCounter % 2 == 1;
  const INT co = pdev.Resolved.Record.PaperSettings.CoverOrientation;
  LONG& e = pdev.BindingEdge;
  auto turn = [&](LONG r) {
    rotate = r;
    page.BmpRotate = 1;
  };
  const LONG sideTurn = (e == 1 || e == 2) ? 3 : 2;
  if (front) {
    if (co == 1 || same) {
      if (o != fo) turn(sideTurn);
    } else if (!fo && o) {
      e = SwapSideEdge(e);
      pdev.Shift[kFrontH] = -pdev.Shift[kFrontH];
      pdev.Shift[kBackH] = -pdev.Shift[kBackH];
      turn(2);
    } else if (fo && !o) {
      turn(sideTurn);
    }
    return rotate;
  }
  if (!same) return rotate;
  if (co != 1) {
    if (!po && !fo) {
      if (!o && TopEdge(e)) pdev.BackFlip = 1;
      if (o) {
        turn(2);
        pdev.BackFlip = 0;
      }
    } else if (!po) {
      if (!o) turn(2);
      if (o) pdev.BackFlip = TopEdge(e);
    } else if (!fo) {
      if (!o) pdev.BackFlip = TopEdge(e);
      if (o) {
        turn(2);
        pdev.BackFlip = 0;
      }
    } else {
      if (!o) turn(2);
      if (o && !TopEdge(e)) pdev.BackFlip = 0;
    }
  } else if (fo == po) {
    if (o != fo) {
      if (fo)
        turn(2);
      else
        rotate = 1;
    }
  } else if (o == fo) {
    if (TopEdge(e)) pdev.BackFlip = 1;
  } else if (TopEdge(e)) {
    turn(3);
  } else {
    rotate = 1;
  }
  return rotate;
}

// The back flip of a cover sheet's back, by paper code, the previous page's orientation and edge.
bool CoverBackFlip(INT paperCode, bool previousLandscape, LONG edge) {
  const int column = edge == 0 ? 0 : edge == 2 ? 2 : edge == 3 ? 3 : 1;
  static constexpr bool kUpright[4] = {true, false, false, true};
  static constexpr bool kTurned[4] = {false, true, true, false};
  switch (paperCode) {
    case 0:
    case 3:
    case 13:
    case 21:
      return kUpright[column];
    case 1:
    case 9:
    case 12:
      return previousLandscape ? kUpright[column] : kTurned[column];
    default:
      return previousLandscape ? kTurned[column] : kUpright[column];
  }
}

// A back page on the paper of its front: its flip follows the front's orientation and edge.
void BackFlipOfBackPage(Pdev& pdev) {
  const DriverJobState& job = JobState();
  const bool o = pdev.Resolved.Landscape != 0, fo = job.FirstPageLandscape != 0, po = job.Previous.Landscape != 0;
  const LONG edge = job.Previous.BindingEdge;
  const INT co = pdev.Resolved.Record.PaperSettings.CoverOrientation;
  if (po) {
    if (!o && !TopEdge(edge) && fo) pdev.BackFlip = 0;
    if (o && TopEdge(edge) && !(!fo && co == 2)) pdev.BackFlip = 1;
  }
  if (po == o && pdev.Resolved.Record.PaperSettings.CoverSheet != 0)
    pdev.BackFlip = CoverBackFlip(pdev.Resolved.PaperCode, po, edge);
}

void CopyWide(WCHAR* to, std::size_t capacity, const WCHAR* from) {
  std::size_t i = 0;
  for (; from[i] != 0 && i + 1 < capacity; ++i) to[i] = from[i];
  to[i] = 0;
}

// The printer build's page turn (`rotate`) and orientation word: the duplex rules of a one-page
// sheet, the back page's flip and the N-up sheet's.
SHORT PrinterRotation(Pdev& pdev, bool single, SHORT paperSize, LONG& rotate) {
  PageRecord& page = pdev.Page;
  const DriverJobState& job = JobState();
  const auto& record = pdev.Resolved.Record;
  const bool outputPaper = record.PaperSettings.UseOutputPaper != 0 && record.PaperSettings.OutputPaper != -1;
  const bool rotationPaper = paperSize == 1 || paperSize == 9 || paperSize == 11 || paperSize == 13 || paperSize == 120;
  if (single && (outputPaper || rotationPaper)) {
    rotate = DuplexRotation(pdev, paperSize, rotate);
    if (rotate == 0) page.BmpRotate = 0;
  }
  if (single && pdev.Duplex && page.PageCounter > 1 && page.PageCounter % 2 == 0 && job.Previous.Valid &&
      paperSize == job.Previous.PaperSize)
    BackFlipOfBackPage(pdev);

  SHORT orient = static_cast<SHORT>((page.BmpRotate != 0) ^ (page.Landscape != 0));
  if (!single && !page.Booklet) {
    if (IsRotationPaper(job.FirstPaperCode)) {
      rotate = 0;
      orient = static_cast<SHORT>(job.FirstLandscape);
      if (pdev.BindingEdge == 0 || pdev.BindingEdge == 3) pdev.BackFlip = 1;
    } else {
      orient = static_cast<SHORT>((job.FirstLandscape != 0) ^ (job.FirstBmpRotate != 0));
      if (orient == 0 && job.FirstBmpRotate != 0) rotate = 2;
    }
  }
  return orient;
}

}  // namespace

void ReleaseSheetBuffer() { std::vector<BYTE>().swap(SheetBytes()); }

bool AppendPageRows(Pdev& pdev, std::vector<BYTE>& buffer, const BYTE* source, LONG sourceDelta) {
  const PageRecord& page = pdev.Page;
  const LONG width = pdev.SurfaceWidth, height = pdev.SurfaceHeight, stride = pdev.Stride;
  LONG s = 0, h = 0;
  bool flip = false;
  if (pdev.BackSide) {
    flip = pdev.BackFlip != 0;
    s = flip ? -pdev.Shift[kBackV] : pdev.Shift[kBackV];
    h = pdev.Shift[kBackH];
  } else {
    flip = pdev.FirstPageFlip != 0;
    s = flip ? -pdev.Shift[kFrontV] : pdev.Shift[kFrontV];
    h = pdev.Shift[kFrontH];
  }
  const LONG margin = page.RowMarginX, marginY = page.RowMarginY;
  if (page.Border) DrawPageBorders(page, pdev.PageBitmap, pdev.Stride);
  BYTE* out = Grow(buffer, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0xFF);
  if (out == nullptr) return false;
  const LONG first = std::max<LONG>(flip ? s : -s, 0);
  const LONG count = height - std::abs(s) - 2 * marginY;
  for (LONG y = first; y < first + count; ++y) {
    const LONG to = flip ? height - 1 - y - marginY + s : y + marginY + s;
    if (y < 0 || y >= height || to < 0 || to >= height) continue;
    CopyRowShifted(source + static_cast<std::ptrdiff_t>(y) * sourceDelta, out + static_cast<std::size_t>(to) * stride,
                   width, margin, h, flip);
  }
  pdev.FirstPageFlip = 0;
  return true;
}

bool SendPageImage(Pdev& pdev, SURFOBJ* surface) {
  PageRecord& page = pdev.Page;
  DriverJobState& job = JobState();
  const auto& settings = pdev.Resolved;
  const auto& record = settings.Record;
  const bool single = page.PagesPerSheet <= 1 && !page.Booklet;
  const SHORT paperSize = pdev.HasDevmode ? pdev.Devmode[0].dmPaperSize : SheetPaper(pdev).DevmodeSize;
  const LONG pageLandscape = settings.Landscape;

  if (single && pdev.Duplex && page.PageCounter % 2 == 0 && job.Previous.Valid) {
    const bool otherPaper = paperSize != job.Previous.PaperSize;
    const bool coverBack = page.PageCounter == 2 && record.PaperSettings.CoverSheet != 0 &&
                           (settings.NoBlankPaperOutMode == 0 || settings.NoBlankPaperOutMode == 1);
    if ((otherPaper || coverBack) && !SendBlankPage(pdev)) return false;
  }

  BYTE records[sizeof(PAGEINFO) + sizeof(PAGEHEADER)] = {};
  auto* info = reinterpret_cast<PAGEINFO*>(records);
  auto* header = reinterpret_cast<PAGEHEADER*>(records + sizeof(PAGEINFO));
  const LONG width = pdev.SurfaceWidth, height = pdev.SurfaceHeight;
  info->DevId = Column().devId;
  info->iBmpHdr = {0, page.BitmapWidth, page.BitmapHeight, page.RowBytes, 1, 1, 0};
  info->LogPixels = static_cast<SHORT>(pdev.HasDevmode ? pdev.Devmode[0].dmLogPixels : page.Resolution);
  CopyWide(info->DriverName, std::size(info->DriverName), Column().driverName);

  LONG rotate = page.BmpRotate;
  SHORT orient = 0;
  if (FaxBuild()) {
    // Fax pages go turned by their paper's flag alone, with no duplex or N-up turns.
    orient = static_cast<SHORT>((page.BmpRotate != 0) ^ (page.PageLandscape != 0));
    if (!single) orient = static_cast<SHORT>((job.FirstPageLandscape != 0) ^ (job.FirstBmpRotate != 0));
  } else {
    orient = PrinterRotation(pdev, single, paperSize, rotate);
  }
  info->BmpRotate = static_cast<SHORT>(rotate);

  const INT sheetCode = single ? settings.PaperCode : job.FirstPaperCode;
  header->Length = static_cast<INT>(62 + static_cast<LONG>((width + 31) / 32 * 4) * height);
  header->Resolution = static_cast<SHORT>(page.Resolution);
  header->Width = static_cast<SHORT>(width);
  header->Height = static_cast<SHORT>(height);
  header->CopyNum = static_cast<SHORT>(page.Copies);
  header->Paper = static_cast<SHORT>(settings.PaperCode >= 256 ? 16 : sheetCode);
  header->Orient = orient;
  header->Casset = static_cast<SHORT>(pdev.Casset);
  header->Collated = static_cast<SHORT>(page.Copies > 1 && pdev.Duplex && !FaxBuild() ? 1 : settings.Collate);
  header->Priority = static_cast<SHORT>(settings.PriorityCode);
  header->Outbin = static_cast<SHORT>(record.PaperSettings.OutputTray);
  header->PaperType = static_cast<SHORT>(record.PaperSettings.PaperType);
  header->TonerSaving = static_cast<SHORT>(record.QualitySettings.TonerSaving);
  header->OutputOrder = static_cast<SHORT>(record.PaperSettings.OutputOrder);
  header->Stack = static_cast<SHORT>(record.PaperSettings.Shift);
  header->Duplex = static_cast<SHORT>(record.LayoutSettings.Duplex);
  const bool edgeTop = pdev.BindingEdge == 0 || pdev.BindingEdge == 3;
  header->DuplexBinding = static_cast<SHORT>(edgeTop ? !pageLandscape : pageLandscape);
  header->MultPagePrint = static_cast<SHORT>(page.Booklet ? MULTPAGE_BOOKLET : record.LayoutSettings.NupLayout);
  header->MultPageBorder = static_cast<SHORT>(record.LayoutSettings.SeparatorLine);
  header->MultPageOrder = static_cast<SHORT>(record.LayoutSettings.PageOrder);
  header->Zoom = static_cast<SHORT>(record.PaperSettings.FitToPaper);
  header->ZoomOutputPaper = static_cast<SHORT>(record.PaperSettings.OutputPaper);
  header->ZoomNumber = static_cast<SHORT>(record.PaperSettings.Zoom / 10);
  header->SecurityPrint = static_cast<SHORT>(record.AuthUserInfo.SecurePrint);
  header->IsSupportedPrinter = 1;
  if (single && pdev.Duplex && record.PaperSettings.CoverSheet != 0 && settings.NoBlankPaperOutMode == 2)
    header->LetterHeadPageDuplex = page.PageCounter == 1 ? 1 : page.PageCounter == 3 ? 2 : 0;
  header->SlowSpeedUI = static_cast<SHORT>(settings.SlowSpeedUi);
  header->SlowSpeed = static_cast<SHORT>(record.QualitySettings.SlowSpeed);
  header->DriverNupPJLCommandSend = static_cast<SHORT>(settings.NupPjlCommandSend);
  header->FaxTxDocList = static_cast<SHORT>(record.ExtendedSettings.FaxTxDocList);
  header->FaxBrowser = static_cast<SHORT>(record.ExtendedSettings.FaxBrowser);
  header->FaxItem = static_cast<SHORT>(record.ExtendedSettings.FaxItem);
  CopyWide(header->FaxUserName, std::size(header->FaxUserName), record.AuthUserInfo.User.UserName);
  CopyWide(header->UserPassword, std::size(header->UserPassword), record.AuthUserInfo.Password);
  header->CrissCross = static_cast<SHORT>(record.PaperSettings.CrissCross);

  PreviousPage& previous = job.Previous;
  previous.PaperSize = paperSize;
  previous.Landscape = pageLandscape;
  previous.BindingEdge = pdev.BindingEdge;
  previous.Width = width;
  previous.Height = height;
  previous.Stride = pdev.Stride;
  std::memcpy(previous.Records, records, sizeof records);
  previous.Valid = true;

  PageBuffer buffer;
  const PAGEBITMAPFILEHEADER bitmapHeader = BitmapHeader(width, height);
  const BYTE* rows =
      surface != nullptr && surface->pvScan0 != nullptr ? static_cast<const BYTE*>(surface->pvScan0) : pdev.PageBitmap;
  const LONG delta = surface != nullptr && surface->lDelta != 0 ? surface->lDelta : pdev.Stride;
  bool ok = buffer.Append(records, sizeof records) && buffer.Append(&bitmapHeader, sizeof bitmapHeader) &&
            AppendPageRows(pdev, buffer.Bytes(), rows, delta);
  if (!ok) return false;
  ApplyPendingEdgeChange(pdev);
  if (page.PagePending) return true;
  return Exchange(buffer.Bytes());
}

void SpoolWriteCallback(LONG_PTR PrtDev, const void* lpData, DWORD dwSize) {
  DriverJobState& job = JobState();
  if (job.WriteFailed) return;
  const BYTE* data = static_cast<const BYTE*>(lpData);
  HANDLE printer = reinterpret_cast<HANDLE>(PrtDev);
  while (dwSize > 0) {
    DWORD piece = std::min(dwSize, kSpoolPiece);
    while (piece > 0) {
      DWORD written = 0;
      // A write that takes nothing would repeat for ever: it fails the job like an error.
      if (!WritePrinter(printer, data, piece, &written) || written == 0 || written > piece) {
        job.WriteFailed = true;
        return;
      }
      data += written;
      piece -= written;
      dwSize -= written;
    }
  }
}

}  // namespace qx71xpgd
