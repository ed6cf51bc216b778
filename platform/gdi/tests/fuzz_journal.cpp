// Arbitrary bytes as a journal job: split into pages, each read (every font request answered by one
// realized font) and, when it reads, scaled to half its recorded size.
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
    for (const JournalFrame& frame : SplitJournalJob({data, size})) {
      try {
        DisplayList page = ReadJournalPage(frame.page, realize);
        ScaleJournalPage(page, frame.recorded, {frame.recorded.cx / 2 + 1, frame.recorded.cy / 2 + 1}, realize);
      } catch (const JournalError&) {
      }
    }
  } catch (const JournalError&) {
  }
  return 0;
}
