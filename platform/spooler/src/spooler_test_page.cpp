/*
 * Prints a test page on a named printer and serves the "printui.dll,PrintUIEntry" command line.
 * PrintTestPageW opens the printer, reads its names and offers them to the replaceable printer
 * function; only when that gives no answer does it send the bytes of the replaceable source, or
 * the default text, as a job. Both replacements are process-wide and share one mutex. The command
 * entry passes install and sheet requests on before it parses the test page switches itself.
 */
#include "platform/spooler_test_page.h"

#include <cstring>
#include <mutex>

#include "platform/error.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "printui_install.h"
#include "printui_sheets.h"

namespace platform {
namespace {

std::mutex g_sourceMutex;
TestPageSource g_source;
TestPagePrinter g_printer;

// Lines end in CR LF and the page in a form feed, which makes a text printer eject the sheet.
std::string DefaultTestPage(const TestPageInfo& page) {
  std::string text;
  for (const auto& line : TestPageLines(page)) text += WideToUtf8(line) + "\r\n";
  return text + "\f";
}

// The replaceable printer's answer; nullopt when none is set.
std::optional<BOOL> PrintThroughDriver(const TestPageInfo& page) {
  TestPagePrinter printer;
  {
    // Copied under the lock and called after it is released, so the function may itself replace
    // the printer without deadlocking on this non-recursive mutex.
    std::lock_guard lock(g_sourceMutex);
    printer = g_printer;
  }
  return printer ? printer(page) : std::nullopt;
}

std::string RenderTestPage(const TestPageInfo& page) {
  TestPageSource source;
  {
    std::lock_guard lock(g_sourceMutex);
    source = g_source;
  }
  return source ? source(page) : DefaultTestPage(page);
}

// The printer's names, read as level 2 information.
bool ReadPage(HANDLE printer, TestPageInfo& page) {
  DWORD needed = 0;
  // The first call passes no buffer and only learns the size; zero means the printer could not be
  // read at all.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::string buffer(needed, '\0');
  if (!GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return false;
  PRINTER_INFO_2W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  // The pointers in `info` lead into `buffer`, so the names are copied out before it goes.
  page = {info.pPrinterName, info.pDriverName, info.pPortName};
  return true;
}

// The source's bytes as the job "Test Page" on the open printer.
BOOL WriteSourcePage(HANDLE printer, const TestPageInfo& page) {
  const std::string bytes = RenderTestPage(page);
  std::u16string document = u"Test Page";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc))) return FALSE;
  std::size_t sent = 0;
  DWORD written = 0;
  // WritePrinter may take only part of the bytes, so the rest is offered again. A call that takes
  // nothing ends the loop, which would otherwise never finish.
  while (sent < bytes.size() &&
         WritePrinter(printer, bytes.data() + sent, static_cast<DWORD>(bytes.size() - sent), &written) && written > 0)
    sent += written;
  if (sent == bytes.size()) return EndDocPrinter(printer);
  // Read before AbortPrinter can overwrite it. A write that succeeded with zero bytes may leave no
  // error, hence the fallback.
  const DWORD error = GetLastError();
  AbortPrinter(printer);
  SetLastError(error ? error : ERROR_WRITE_FAULT);
  return FALSE;
}

}  // namespace

std::vector<std::u16string> TestPageLines(const TestPageInfo& page) {
  return {u"Printer test page", u"", u"Printer name: " + page.printerName, u"Driver name: " + page.driverName,
          u"Port name: " + page.portName};
}

TestPagePrinter SetTestPagePrinter(TestPagePrinter printer) {
  std::lock_guard lock(g_sourceMutex);
  // After the swap the parameter holds the previous function, which goes back to the caller to
  // restore later.
  std::swap(g_printer, printer);
  return printer;
}

TestPageSource SetTestPageSource(TestPageSource source) {
  std::lock_guard lock(g_sourceMutex);
  std::swap(g_source, source);
  return source;
}

// Nested scopes must end in reverse order, since each puts back what it found.
ScopedTestPageSource::ScopedTestPageSource(TestPageSource source) : previous_(SetTestPageSource(std::move(source))) {}
ScopedTestPageSource::~ScopedTestPageSource() { SetTestPageSource(std::move(previous_)); }

BOOL PrintTestPageW(LPCWSTR printerName) {
  if (!printerName || !*printerName) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName, &printer, nullptr)) return FALSE;
  BOOL done = FALSE;
  TestPageInfo page;
  if (ReadPage(printer, page)) {
    const std::optional<BOOL> rendered = PrintThroughDriver(page);
    // An answer of FALSE is still an answer: the source page is not tried after the driver failed.
    done = rendered ? *rendered : WriteSourcePage(printer, page);
  }
  // Saved because ClosePrinter may change the last error.
  const DWORD error = GetLastError();
  ClosePrinter(printer);
  if (!done) SetLastError(error);
  return done;
}

// Answers 0 or a Win32 error code. Switches match in any case, but the printer name is taken from
// the argument as given.
int RunPrintUiEntry(const std::vector<std::string>& arguments) {
  if (arguments.empty() || CompareNoCase(Utf8ToWide(arguments[0]), u"printui.dll,PrintUIEntry") != 0)
    return static_cast<int>(ERROR_INVALID_PARAMETER);
  if (IsPrintUiInstall(arguments)) return RunPrintUiInstall(arguments);
  if (IsPrintUiSheet(arguments)) return RunPrintUiSheet(arguments);
  bool testPage = false;
  std::string printer;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string word = ToLower(Utf8ToWide(arguments[i]));
    if (word == u"/k") {
      testPage = true;
    } else if (word == u"/n" && i + 1 < arguments.size()) {
      // Consumes the next argument too; a "/n" at the very end falls through to the error.
      printer = arguments[++i];
    } else {
      return static_cast<int>(ERROR_INVALID_PARAMETER);
    }
  }
  if (!testPage || printer.empty()) return static_cast<int>(ERROR_INVALID_PARAMETER);
  const std::u16string name = Utf8ToWide(printer);
  return PrintTestPageW(name.c_str()) ? 0 : static_cast<int>(GetLastError());
}

}  // namespace platform
