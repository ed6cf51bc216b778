// The caller's DEVMODE on any bytes: the check and repairs never read or write beyond the
// driver's DEVMODE, and what they accept holds the documented ranges.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "paper_table.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qx71xpgd;
  auto devmode = std::make_unique<driverrecord::DriverDevmode>();
  std::memset(devmode.get(), 0, sizeof *devmode);
  if (size > 0) std::memcpy(devmode.get(), data, std::min(size, sizeof *devmode));
  Paper papers[kMaxPapers];
  const INT count = std::clamp(devmode->Private.CustomPaperCount, 0, driverrecord::kCustomPaperSlots);
  const int paperCount = BuildPaperTable(std::span(devmode->Private.CustomPapers, std::size_t(count)), papers);
  if (!ValidateDevmode(*devmode, std::span(papers, std::size_t(paperCount)), size % 2 == 0, u"missing.ini")) return 0;
  const DEVMODEW& dm = devmode->Public;
  const auto& p = devmode->Private;
  if (dm.dmOrientation < 1 || dm.dmOrientation > 2 || dm.dmCopies < 1 || dm.dmCopies > 999) std::abort();
  if (dm.dmPrintQuality != 300 && dm.dmPrintQuality != 600) std::abort();
  if (p.PaperSettings.Zoom < 250 || p.PaperSettings.Zoom > 4000) std::abort();
  if (p.LayoutSettings.NupLayout < 0 || p.LayoutSettings.NupLayout > 17) std::abort();
  if (p.LayoutSettings.Booklet != 0 && p.LayoutSettings.NupLayout != 1) std::abort();
  if (std::find(p.AuthUserInfo.Password, p.AuthUserInfo.Password + 33, u'\0') == p.AuthUserInfo.Password + 33)
    std::abort();
  return 0;
}
