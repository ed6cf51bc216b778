#pragma once

// Printing the scans of a watched folder: one file as one job (PictureJob), or the pages of a
// multi-page set as one document (PageSetJob), on the slot's printer through its graphics driver.
// Printed files go to the Temp folder; files given up unprinted go to the Unprinted folder and
// the print log, never to Temp, so the clean-up never deletes an unprinted scan.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "copyrelay/page_geometry.h"
#include "copyrelay/print_log.h"
#include "copyrelay/scan_file_name.h"
#include "copyrelay/settings.h"
#include "platform/clock.h"
#include "platformgdi/picture.h"

namespace copyrelay {

// Scan files above this size are not loaded.
inline constexpr std::uintmax_t kScanFileLimit = 64ull << 20;

// What the printing paths share with the program.
struct PrintContext {
  ProgramFiles files;
  const Profile* profile = nullptr;
  bool IsMetric = true;              // margins in tenths of a millimetre, else hundredths of an inch
  std::string title = "Copy Relay";  // the document name
  bool logOn = false;
  platform::Clock* clock = &platform::SystemClock();
  // The print error dialog: true for Retry; unset answers Cancel.
  std::function<bool()> askRetry;

  bool Pop() const;
  bool TilesOn() const;  // Config/"Memory"
};

// The picture's dots per inch from its JFIF header (bytes 14 to 17, each big-endian): only from a
// JFIF header whose unit is dots per inch (or per centimetre, converted) with both values above 0;
// else 96.
struct Resolution {
  int x = kScreenDpi, y = kScreenDpi;
};
Resolution ScanResolution(const std::vector<unsigned char>& bytes);

// The file at `path` can be read and nothing holds it elsewhere (`platform::InUseElsewhere`: the
// device still writing it, a viewer). False while it is held, or when it cannot be read.
bool ProbeExclusive(const std::string& path);

// A scan file read whole, with its picture; nothing when it is held open, too large or no JPEG.
struct LoadedScan {
  platform::gdi::Picture picture;
  Resolution resolution;
};
std::optional<LoadedScan> LoadScan(const std::string& path);

// Moves a printed file into Temp (deleted when the move fails), or keeps a file given up in
// Unprinted and logs it.
void DisposePrinted(const PrintContext& context, const std::string& path);
void DisposeUnprinted(const PrintContext& context, const std::string& path, const std::string& why);

// A printer DC of `printer` with copies, orientation, the paper when the printer has it (else
// `paper` becomes the printer's own) and the scan's resolution when the printer offers that pair.
// Nothing when the printer cannot be opened.
HDC CreateScanDc(const std::string& printer, int copies, short& paper, short orientation, const Resolution& resolution);

// Draws the scan into the DC's open page: the margins cut, from the printable area's top-left,
// in 16 tiles or one call. False when a call fails.
bool RenderScan(HDC dc, const platform::gdi::Picture& picture, const Resolution& resolution, const Margins& margins,
                const PrintContext& context);

class PictureJob {
 public:
  // Reads the file and its name; false leaves the file for a later pass.
  bool Load(const std::string& path);
  // Prints on `printer`; true when the file is done (printed or given up), false to retry.
  bool Print(const std::string& printer, const Margins& margins, const PrintContext& context);

 private:
  std::string path_;
  std::optional<LoadedScan> scan_;
  int copies_ = 1;
  short paper_ = 0, orientation_ = 1;
};

class PageSetJob {
 public:
  explicit PageSetJob(const PrintContext& context) : context_(context) {}
  ~PageSetJob() { End(); }

  // Takes the page when it continues the set (its first page starts a document); true when it was
  // taken and printed.
  bool AddPage(const std::string& path, const std::string& printer, const Margins& margins);
  // Ends the document with the pages so far and moves their files to Temp.
  void End();

  int NextPage() const { return nextPage_; }
  long Job() const { return job_; }

 private:
  bool PrintPage(const std::string& path, const Margins& margins);
  // A failed page: Retry (with the print error dialog) leaves every page file in the folder,
  // otherwise the page is kept unprinted; then the set ends.
  bool Fail(const std::string& path, bool mayAsk);

  const PrintContext& context_;
  std::string printer_;
  HDC dc_ = nullptr;
  int nextPage_ = 1;
  long job_ = -1;
  std::vector<std::string> pages_;
  int copies_ = 1;
  short paper_ = 0, orientation_ = 1;
  Resolution resolution_{0, 0};
  int printerDpiX_ = 0, printerDpiY_ = 0;
};

}  // namespace copyrelay
