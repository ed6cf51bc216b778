// The caller's DEVMODE on any bytes, in both builds: the check and repairs never read or write
// beyond the driver's DEVMODE, and what they accept holds the documented ranges.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "build_column.h"
#include "fax_records.h"
#include "paper_table.h"
#include "settings.h"

namespace {

using namespace qx71xpgd;

// Lays the input over a zeroed DEVMODE, so short input leaves zeros and long input is cut at the
// structure's size. A refused DEVMODE is a valid outcome; the ranges are checked only for an
// accepted one.
void CheckPrinterBuild(const std::uint8_t* data, std::size_t size) {
  auto devmode = std::make_unique<driverrecord::DriverDevmode>();
  std::memset(devmode.get(), 0, sizeof *devmode);
  if (size > 0) std::memcpy(devmode.get(), data, std::min(size, sizeof *devmode));
  Paper papers[kMaxPapers];
  // The count comes straight from the input. Unless it is limited to 0 up to the number of slots,
  // the span below could reach past the array.
  const INT count = std::clamp(devmode->Private.CustomPaperCount, 0, driverrecord::kCustomPaperSlots);
  const int paperCount = BuildPaperTable(std::span(devmode->Private.CustomPapers, std::size_t(count)), papers);
  // The parity of the size picks the flag, so the input can reach both settings: 10 bytes give
  // true, 11 give false.
  if (!ValidateDevmode(*devmode, std::span(papers, std::size_t(paperCount)), size % 2 == 0, u"missing.ini")) return;
  const DEVMODEW& dm = devmode->Public;
  const auto& p = devmode->Private;
  if (dm.dmOrientation < 1 || dm.dmOrientation > 2 || dm.dmCopies < 1 || dm.dmCopies > 999) std::abort();
  if (dm.dmPrintQuality != 300 && dm.dmPrintQuality != 600) std::abort();
  if (p.PaperSettings.Zoom < 250 || p.PaperSettings.Zoom > 4000) std::abort();
  if (p.LayoutSettings.NupLayout < 0 || p.LayoutSettings.NupLayout > 17) std::abort();
  // An accepted booklet must have NupLayout 1.
  if (p.LayoutSettings.Booklet != 0 && p.LayoutSettings.NupLayout != 1) std::abort();
  // A terminator has to lie within the 33 units, or later readers of the password would run on.
  if (std::find(p.AuthUserInfo.Password, p.AuthUserInfo.Password + 33, u'\0') == p.AuthUserInfo.Password + 33)
    std::abort();
}

// The fax build reads a caller's DEVMODE of either form and writes back only the fax form.
void CheckFaxBuild(const std::uint8_t* data, std::size_t size) {
  // The build choice outlasts this call, so every path must reach the switch back at the end. That
  // is why a refusal skips the checks and does not return early.
  SelectBuild(DriverBuild::Fax);
  constexpr std::size_t kFaxBytes = sizeof(driverrecord::fax::DriverDevmode);
  auto bytes = std::make_unique<driverrecord::DriverDevmode>();
  auto* raw = reinterpret_cast<std::uint8_t*>(bytes.get());
  std::memset(raw, 0, sizeof *bytes);
  if (size > 0) std::memcpy(raw, data, std::min(size, kFaxBytes));
  // Marks the storage behind the fax form with a known byte. After the write back each of these
  // bytes must still be 0xA5; a changed one means that more than the fax form was written.
  std::memset(raw + kFaxBytes, 0xA5, sizeof *bytes - kFaxBytes);
  auto devmode = std::make_unique<driverrecord::DriverDevmode>();
  Paper papers[kMaxPapers];
  const int paperCount = BuildPaperTable({}, papers);
  if (ReadCallerDevmode(bytes->Public, *devmode) &&
      ValidateDevmode(*devmode, std::span(papers, std::size_t(paperCount)), size % 2 == 0, u"missing.ini")) {
    const DEVMODEW& dm = devmode->Public;
    if (dm.dmCopies < 1 || dm.dmCopies > 99 || dm.dmYResolution != dm.dmPrintQuality) std::abort();
    if (dm.dmPrintQuality != 200 && dm.dmPrintQuality != 400 && dm.dmPrintQuality != 600) std::abort();
    // The accepted paper must be one that the table really holds.
    if (PaperIndexOfSize(std::span(papers, std::size_t(paperCount)), dm.dmPaperSize) < 0) std::abort();
    WriteCallerDevmode(*devmode, bytes->Public);
    if (std::any_of(raw + kFaxBytes, raw + sizeof *bytes, [](std::uint8_t b) { return b != 0xA5; })) std::abort();
  }
  SelectBuild(DriverBuild::Printer);
}

}  // namespace

// The printer check selects no build itself and relies on the fax check having restored it after
// the previous input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckPrinterBuild(data, size);
  CheckFaxBuild(data, size);
  return 0;
}
