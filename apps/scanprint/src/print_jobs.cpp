/*
 * Prints scan files through a printer device context and then moves them out of the scan folder.
 * PictureJob prints one file as a document of its own, and its Load must succeed before Print.
 * PageSetJob keeps one document open while the pages of a set arrive in order through AddPage, and
 * closes it after the last page or on a failure. Both build the context from the queue's settings,
 * the paper in the file name and the resolution in the JPEG header. Printed files go to the Temp
 * folder, given-up ones to the Unprinted folder, and the log is written when it is on.
 */
#include "copyrelay/print_jobs.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

#include "platform/file_share.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platformgdi/printer_dc.h"
#include "platformgdi/printer_gdi.h"

namespace copyrelay {
namespace {

namespace fs = std::filesystem;
using platform::gdi::HORZRES;
using platform::gdi::LOGPIXELSX;
using platform::gdi::LOGPIXELSY;
using platform::gdi::VERTRES;

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// Moves `path` into `folder`; across file systems by a copy. False when it stayed.
bool MoveInto(const std::string& path, const fs::path& folder) {
  const fs::path target = folder / fs::path(path).filename();
  std::error_code error;
  fs::rename(path, target, error);
  if (!error) return true;
  // Only a move between file systems is worth a copy; after any other error the file stays where
  // it is.
  if (error != std::errc::cross_device_link) return false;
  // The source is removed only after a complete copy. If that removal fails the answer is false,
  // though the copy exists.
  return fs::copy_file(path, target, fs::copy_options::overwrite_existing, error) && fs::remove(path, error);
}

std::optional<std::vector<unsigned char>> ReadWhole(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (error || size > kScanFileLimit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(size);
  // A file that could not be opened, or that became shorter since its size was taken, fails here
  // instead of giving a half-filled buffer.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return std::nullopt;
  return bytes;
}

}  // namespace

bool PrintContext::Pop() const { return profile && profile->GetInt("Config", "Pop", 0) == 1; }
// Without a profile, tiles are on while Pop is off; a stored value other than 1 turns tiles off.
bool PrintContext::TilesOn() const { return !profile || profile->GetInt("Config", "Memory", 1) == 1; }

// Reads the density from the JFIF header at the start of the file: the unit in byte 13, then x and
// y as big-endian pairs. Byte 17 is the last one used, hence the minimum of 18. A header of
// another kind or a zero density gives the default Resolution.
Resolution ScanResolution(const std::vector<unsigned char>& bytes) {
  static constexpr unsigned char kJfif[] = {0xFF, 0xD8, 0xFF, 0xE0};
  if (bytes.size() < 18 || !std::equal(std::begin(kJfif), std::end(kJfif), bytes.begin()) ||
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + 6, 5) != std::string_view("JFIF\0", 5))
    return {};
  const int unit = bytes[13];
  const int x = bytes[14] << 8 | bytes[15], y = bytes[16] << 8 | bytes[17];
  if (x == 0 || y == 0) return {};
  if (unit == 1) return {x, y};
  // Dots per centimetre become dots per inch, cut to whole numbers: 118 gives 29972 / 100 = 299.
  if (unit == 2) return {int(x * 254 / 100), int(y * 254 / 100)};
  // Other units carry only an aspect ratio, not a resolution.
  return {};
}

// True when the file can be read and is not in use elsewhere, for instance still being written by
// its sender.
bool ProbeExclusive(const std::string& path) {
  return ::access(path.c_str(), R_OK) == 0 && !platform::InUseElsewhere(path);
}

std::optional<LoadedScan> LoadScan(const std::string& path) {
  if (!ProbeExclusive(path)) return std::nullopt;
  const auto bytes = ReadWhole(path);
  if (!bytes) return std::nullopt;
  try {
    // Picture and resolution come from the same bytes, so they match even if the file on disk
    // changes meanwhile.
    return LoadedScan{platform::gdi::Picture::FromJpeg(*bytes), ScanResolution(*bytes)};
  } catch (const platform::gdi::PictureError&) {
    return std::nullopt;
  }
}

void DisposePrinted(const PrintContext& context, const std::string& path) {
  // A printed file that cannot be moved is deleted, so it does not stay behind in the scan folder.
  if (!MoveInto(path, context.files.TempFolder())) {
    std::error_code error;
    fs::remove(path, error);
  }
}

void DisposeUnprinted(const PrintContext& context, const std::string& path, const std::string& why) {
  // The move happens whether or not logging is on; the log only reports how it went.
  const bool kept = MoveInto(path, context.files.UnprintedFolder());
  if (!context.logOn) return;
  const PrintLog log(context.files.LogFile());
  log.WriteHeader(context.clock->WallNow());
  log.WriteGivenUp(FileName(path), kept ? why : why + ", left in its folder");
}

// Builds a device context from a copy of the queue's settings, changed for this scan; the caller
// must delete it. `paper` goes both ways: it brings the wanted code and returns the one in effect.
// An unknown printer or a failed query gives null.
HDC CreateScanDc(const std::string& printer, int copies, short& paper, short orientation,
                 const Resolution& resolution) {
  std::u16string name = platform::AnsiToWide(printer);
  HANDLE handle = nullptr;
  if (name.empty() || !OpenPrinterW(name.c_str(), &handle, nullptr)) return nullptr;
  DWORD needed = 0;
  // The first call only asks for the size; the second fills the buffer.
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed + sizeof(void*));
  HDC dc = nullptr;
  if (needed && GetPrinterW(handle, 2, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    {
      // A queue without settings of its own gets the public part alone, the driver's defaults.
      DEVMODEW bare{};
      bare.dmSpecVersion = 0x401;
      bare.dmSize = sizeof(DEVMODEW);
      // Stops one short of the field's length, so the zero-filled last character still ends the
      // name.
      std::copy_n(name.begin(), std::min<std::size_t>(name.size(), CCHDEVICENAME - 1), bare.dmDeviceName);
      const DEVMODEW& stored = info->pDevMode ? *info->pDevMode : bare;
      // The driver's private data follows the public part, so dmSize and dmDriverExtra are copied
      // together; DEVMODEW alone would cut it off.
      std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(&stored),
                             reinterpret_cast<const BYTE*>(&stored) + stored.dmSize + stored.dmDriverExtra);
      auto* devmode = reinterpret_cast<DEVMODEW*>(copy.data());
      devmode->dmCopies = short(copies);
      devmode->dmOrientation = orientation;
      // The driver heeds a member only when its dmFields bit is set.
      devmode->dmFields |= DM_COPIES | DM_ORIENTATION;
      const int papers = DeviceCapabilitiesW(info->pPrinterName, info->pPortName, DC_PAPERS, nullptr, devmode);
      std::vector<WORD> codes(papers > 0 ? std::size_t(papers) : 0);
      if (papers > 0)
        DeviceCapabilitiesW(info->pPrinterName, info->pPortName, DC_PAPERS, reinterpret_cast<LPWSTR>(codes.data()),
                            devmode);
      // A paper the driver does not list, or code 0, leaves the queue's own paper in place and
      // reports it back for the log.
      if (std::find(codes.begin(), codes.end(), WORD(paper)) != codes.end() && paper != 0) {
        devmode->dmPaperSize = paper;
        devmode->dmFields |= DM_PAPERSIZE;
      } else {
        paper = devmode->dmPaperSize;
      }
      const int pairs = DeviceCapabilitiesW(info->pPrinterName, info->pPortName, DC_ENUMRESOLUTIONS, nullptr, devmode);
      // Each resolution is an x and y pair, so the list needs two LONGs per entry.
      std::vector<LONG> resolutions(pairs > 0 ? std::size_t(pairs) * 2 : 0);
      if (pairs > 0)
        DeviceCapabilitiesW(info->pPrinterName, info->pPortName, DC_ENUMRESOLUTIONS,
                            reinterpret_cast<LPWSTR>(resolutions.data()), devmode);
      for (std::size_t i = 0; i + 1 < resolutions.size(); i += 2) {
        // Only an exact match on both axes is requested; otherwise the queue's print quality
        // stands.
        if (resolutions[i] == resolution.x && resolutions[i + 1] == resolution.y) {
          devmode->dmPrintQuality = short(resolution.x);
          devmode->dmYResolution = short(resolution.y);
          devmode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
          break;
        }
      }
      dc = CreateDCW(u"WINSPOOL", info->pPrinterName, info->pPortName, devmode);
    }
  }
  ClosePrinter(handle);
  return dc;
}

bool RenderScan(HDC dc, const platform::gdi::Picture& picture, const Resolution& resolution, const Margins& margins,
                const PrintContext& context) {
  GeometryInput input;
  input.himetricWidth = picture.Width();
  input.himetricHeight = picture.Height();
  input.resolutionX = resolution.x;
  input.resolutionY = resolution.y;
  input.margins = margins;
  input.metric = context.IsMetric;
  input.printerDpiX = GetDeviceCaps(dc, LOGPIXELSX);
  input.printerDpiY = GetDeviceCaps(dc, LOGPIXELSY);
  input.printableWidth = GetDeviceCaps(dc, HORZRES);
  input.printableHeight = GetDeviceCaps(dc, VERTRES);
  // ComputePageGeometry divides by both values, so a scan without a known resolution ends here.
  if (input.resolutionX <= 0 || input.resolutionY <= 0) return false;
  bool drawn = true;
  // Render stands before `&& drawn`, so the remaining tiles are still drawn after one fails.
  for (const RenderCall& call : ComputePageGeometry(input).Calls(input, context.TilesOn()))
    drawn = picture.Render(dc, call.x, call.y, call.cx, call.cy, call.xSrc, call.ySrc, call.cxSrc, call.cySrc) && drawn;
  return drawn;
}

bool PictureJob::Load(const std::string& path) {
  scan_ = LoadScan(path);
  if (!scan_) return false;
  path_ = path;
  const auto name = ParseScanFileName(FileName(path));
  // A file whose name does not parse still prints, as one copy on the default paper choice.
  copies_ = name ? name->copies : 1;
  const PaperChoice paper = PaperOfName(name ? name->paper : "");
  paper_ = paper.code;
  orientation_ = paper.orientation;
  return true;
}

// Returns true once the file is dealt with, printed or given up. False means the user chose to
// retry: the file stays in place and unlogged.
bool PictureJob::Print(const std::string& printer, const Margins& margins, const PrintContext& context) {
  // CreateScanDc may overwrite the code, so a copy is passed and a retry starts from the paper the
  // name asked for.
  short paper = paper_;
  HDC dc = CreateScanDc(printer, copies_, paper, orientation_, scan_->resolution);
  bool printed = false;
  int dpiX = 0, dpiY = 0;
  if (dc) {
    const std::u16string title = platform::AnsiToWide(context.title);
    const DOCINFOW doc{sizeof(DOCINFOW), title.c_str(), nullptr, nullptr, 0};
    if (StartDocW(dc, &doc) > 0) {
      StartPage(dc);
      RenderScan(dc, scan_->picture, scan_->resolution, margins, context);
      const int page = EndPage(dc), document = EndDoc(dc);
      printed = page >= 0 && document >= 0;
    }
    // Read before DeleteDC, because the log entry below needs them.
    dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
  }
  if (printed) {
    if (context.logOn) {
      const PrintLog log(context.files.LogFile());
      log.WriteHeader(context.clock->WallNow());
      log.WriteEntry({FileName(path_), printer, PaperNameOfCode(paper), orientation_, copies_, dpiX, dpiY});
    }
    DisposePrinted(context, path_);
    return true;
  }
  if (context.Pop() && context.askRetry && context.askRetry()) return false;
  DisposeUnprinted(context, path_, "print error");
  return true;
}

// Takes the next page of a set and returns true when it was printed. Pages must come as 1, 2, 3
// and so on with the same job number; a page out of turn is refused and left in place, and the
// open set stays as it was.
bool PageSetJob::AddPage(const std::string& path, const std::string& printer, const Margins& margins) {
  if (!ProbeExclusive(path)) return false;
  const auto name = ParseScanFileName(FileName(path));
  if (!name || name->PageNumber() != nextPage_) return false;
  // Job -1 with page 1 expected is the idle state that End leaves, so this page opens a new set.
  if (job_ == -1 && nextPage_ == 1) {
    End();
    const PaperChoice paper = PaperOfName(name->paper);
    paper_ = paper.code;
    orientation_ = paper.orientation;
    copies_ = name->copies;
    job_ = name->job;
    const auto bytes = ReadWhole(path);
    // The first page's resolution serves the whole set, since the document's settings are fixed
    // when it is opened.
    resolution_ = bytes ? ScanResolution(*bytes) : Resolution{};
    printer_ = printer;
    // One copy is asked of the driver, because the copies are repeated below as whole sets.
    dc_ = CreateScanDc(printer, 1, paper_, orientation_, resolution_);
    if (dc_) {
      printerDpiX_ = GetDeviceCaps(dc_, LOGPIXELSX);
      printerDpiY_ = GetDeviceCaps(dc_, LOGPIXELSY);
      const std::u16string title = platform::AnsiToWide(context_.title);
      const DOCINFOW doc{sizeof(DOCINFOW), title.c_str(), nullptr, nullptr, 0};
      if (StartDocW(dc_, &doc) <= 0) {
        DeleteDC(dc_);
        // With dc_ null, PrintPage gives the page up through Fail.
        dc_ = nullptr;
      }
    }
  }
  if (job_ != name->job) return false;
  // Added before printing, so that Fail finds the page in the list and can take it out.
  pages_.push_back(path);
  if (!PrintPage(path, margins)) return false;
  ++nextPage_;
  if (name->IsLastPage()) {
    bool all = true;
    // A failing PrintPage empties pages_ through Fail and End, so the loop walks a copy, which
    // also keeps the path passed to Fail valid.
    const std::vector<std::string> pages = pages_;
    // Starts at 1 because the first copy was printed as the pages arrived: three copies of two
    // pages add 1 2 1 2 here.
    for (int copy = 1; copy < copies_ && all; ++copy)
      for (std::size_t i = 0; i < pages.size() && all; ++i) all = PrintPage(pages[i], margins);
    if (!all) return false;
    // Logged before End, which clears the page list, paper, copies and printer resolution used in
    // the entry.
    if (context_.logOn) {
      std::string files;
      for (const std::string& page : pages_) files += FileName(page) + " ";
      const PrintLog log(context_.files.LogFile());
      log.WriteHeader(context_.clock->WallNow());
      log.WriteEntry({files, printer_, PaperNameOfCode(paper_), orientation_, copies_, printerDpiX_, printerDpiY_});
    }
    End();
  }
  return true;
}

// The file is loaded again for each copy. Only failures of StartPage or EndPage may lead to the
// retry question; a missing context or unreadable file gives the page up at once.
bool PageSetJob::PrintPage(const std::string& path, const Margins& margins) {
  if (!dc_) return Fail(path, false);
  const auto scan = LoadScan(path);
  if (!scan) return Fail(path, false);
  if (StartPage(dc_) < 0) return Fail(path, true);
  RenderScan(dc_, scan->picture, resolution_, margins, context_);
  if (EndPage(dc_) < 0) return Fail(path, true);
  return true;
}

bool PageSetJob::Fail(const std::string& path, bool mayAsk) {
  if (mayAsk && context_.Pop() && context_.askRetry && context_.askRetry()) {
    // Emptied before End, which would otherwise move the files to Temp; for a retry they must stay
    // in the scan folder.
    pages_.clear();
  } else {
    // Only the failing page counts as unprinted; End files the others as printed.
    std::erase(pages_, path);
    DisposeUnprinted(context_, path, "print error");
  }
  End();
  return false;
}

// Closes the document if one is open, files the remaining pages as printed and returns to the idle
// state. It also runs when nothing is open, as at the start of a set.
void PageSetJob::End() {
  if (dc_) {
    EndDoc(dc_);
    DeleteDC(dc_);
    dc_ = nullptr;
  }
  for (const std::string& page : pages_) DisposePrinted(context_, page);
  pages_.clear();
  nextPage_ = 1;
  job_ = -1;
  copies_ = 1;
  paper_ = 0;
  orientation_ = 1;
  resolution_ = {0, 0};
  printerDpiX_ = printerDpiY_ = 0;
}

}  // namespace copyrelay
