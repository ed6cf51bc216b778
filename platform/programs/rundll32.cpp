// rundll32: runs "printui.dll,PrintUIEntry" with its switches. Exits 0 or the Windows error.
// The property sheets (/e, /p) run in a Qt application made for them.
// A queue with a graphics driver gets its test page drawn on a printer DC, so the job is what the
// driver writes (its job language among it); other queues get the spooler's plain text page.
#include <QApplication>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/spooler_test_page.h"
#include "platformgdi/printer_gdi.h"
#include "platform/paths.h"

namespace {

constexpr int kMargin = 300;  // device pixels from the page's top left corner

// Every call after CreateDCW answers FALSE, 0 or SP_ERROR with the last error set.
BOOL DrawTestPage(HDC dc, const std::vector<std::u16string>& lines) {
  DOCINFOW doc{sizeof(DOCINFOW), u"Test Page", nullptr, nullptr, 0};
  if (StartDocW(dc, &doc) <= 0) return FALSE;
  LOGFONTW lf{};
  lf.lfHeight = -GetDeviceCaps(dc, platform::gdi::LOGPIXELSY) / 6;  // 12 point
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  bool drawn = font && previous && StartPage(dc) > 0;
  for (std::size_t i = 0; drawn && i < lines.size(); ++i)
    drawn = ExtTextOutW(dc, kMargin, kMargin + static_cast<INT>(i) * 2 * -lf.lfHeight, 0, nullptr, lines[i].c_str(),
                        static_cast<UINT>(lines[i].size()), nullptr);
  drawn = drawn && EndPage(dc) > 0 && EndDoc(dc) > 0;
  const DWORD error = GetLastError();
  if (!drawn) AbortDoc(dc);
  if (previous) SelectObject(dc, previous);
  if (font) DeleteObject(font);
  SetLastError(error);
  return drawn;
}

std::optional<BOOL> PrintThroughDriver(const platform::TestPageInfo& page) {
  HDC dc = CreateDCW(nullptr, page.printerName.c_str(), nullptr, nullptr);
  if (!dc) {
    const DWORD error = GetLastError();
    if (error == ERROR_MOD_NOT_FOUND || error == ERROR_PROC_NOT_FOUND) return std::nullopt;  // no graphics driver
    return FALSE;
  }
  const BOOL done = DrawTestPage(dc, platform::TestPageLines(page));
  const DWORD error = GetLastError();
  DeleteDC(dc);
  SetLastError(error);
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("rundll32")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  platform::SetTestPagePrinter(PrintThroughDriver);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::unique_ptr<QApplication> application;
  if (std::any_of(arguments.begin(), arguments.end(),
                  [](const std::string& word) { return word == "/e" || word == "/E" || word == "/p" || word == "/P"; }))
    application = std::make_unique<QApplication>(argc, argv);
  return platform::ReportExitCode(static_cast<DWORD>(platform::RunPrintUiEntry(arguments)));
}
