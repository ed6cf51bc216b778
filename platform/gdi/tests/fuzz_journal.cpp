// Arbitrary bytes as a journal page: read (every font request answered by one realized font) and,
// when it reads, scaled to another page size.
#include <cstdint>
#include <memory>

#include "host/journal.h"
#include "platformgdi/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::gdi;
  static const std::shared_ptr<FONTOBJ> font = [] {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    return std::shared_ptr<FONTOBJ>(RealizeFont(lf, FontTarget{}), ReleaseFont);
  }();
  const RealizeJournalFont realize = [](const LOGFONTW&) { return font; };
  try {
    DisplayList page = ReadJournalPage({data, size}, realize);
    ScaleJournalPage(page, {1000, 1400}, {500, 700}, realize);
  } catch (const JournalError&) {
  }
  return 0;
}
