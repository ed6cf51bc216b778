#include "platformgdi/despool.h"

#include <algorithm>
#include <optional>

#include "host/journal.h"
#include "platform/text.h"

namespace platform::gdi {

DWORD DespoolJournal(const std::u16string& queue, const std::u16string& document, std::span<const BYTE> job,
                     const std::function<bool()>& cancelled, const std::function<void(const std::string&)>& log) {
  const std::string name = WideToUtf8(document);
  std::optional<PrinterDc> dc;
  try {
    std::vector<JournalFrame> frames;
    try {
      frames = SplitJournalJob(job);
    } catch (const JournalError& e) {
      throw DcError(ERROR_INVALID_DATA, e.what());
    }
    // The DEVMODE of the page played last, copied out of the job to be aligned as a DEVMODEW; the
    // DC is reset between pages where the application reset its own.
    std::vector<BYTE> devmode;
    if (!frames.empty()) devmode.assign(frames.front().devmode.begin(), frames.front().devmode.end());
    const auto setup = [&] { return reinterpret_cast<const DEVMODEW*>(devmode.data()); };
    dc.emplace(queue, devmode.empty() ? nullptr : setup(), false, platform::SystemClock(), true);
    dc->StartDoc(document);
    for (const JournalFrame& frame : frames) {
      if (cancelled()) {
        dc->AbortDoc();
        return ERROR_PRINT_CANCELLED;
      }
      if (!std::ranges::equal(frame.devmode, devmode)) {
        // A DC reset to a DEVMODE keeps one: a page without one after one with is no job of ours.
        if (frame.devmode.empty()) throw DcError(ERROR_INVALID_DATA, "a page without the DEVMODE of the one before");
        devmode.assign(frame.devmode.begin(), frame.devmode.end());
        dc->Reset(*setup());
      }
      dc->StartPage();
      dc->PlayJournalPage(frame.page, frame.recorded);
      dc->EndPage();
    }
    dc->EndDoc();
    return ERROR_SUCCESS;
  } catch (const DcError& e) {
    // The destructor of a DC with an open document ends it as aborted.
    log("despooling \"" + name + "\" failed: " + e.what());
    return e.Error();
  } catch (const std::exception& e) {
    log("despooling \"" + name + "\" failed: " + e.what());
    return ERROR_CANCELLED;
  }
}

}  // namespace platform::gdi
