// The library's two exports.
#include "platform/export_guard.h"
#include "platform/text.h"
#include "securityprint/toolface.h"
#include "security_print_test.h"

// Needs a host and a printer name; a missing user becomes an empty name. The settings are read
// anew on each call. Host and user go on as UTF-8, the printer name as UTF-16.
SUITE_EXPORT BOOL TestSecurityPrintA(LPCSTR host, LPCSTR printerName, LPCSTR userName) {
  return platform::GuardExport(
      [&] {
        if (!host || !printerName) return FALSE;
        toolface::SecurityPrintTest test(toolface::ReadToolfaceSettings(), platform::SystemClock());
        return test.Run(platform::WideToUtf8(platform::AnsiToWide(host)), platform::AnsiToWide(printerName),
                        platform::WideToUtf8(platform::AnsiToWide(userName ? userName : "")))
                   ? TRUE
                   : FALSE;
      },
      platform::FailWith(FALSE));
}

// Converts its arguments to ANSI and hands them to TestSecurityPrintA, with a null argument passed
// on as an empty string.
SUITE_EXPORT BOOL TestSecurityPrintW(LPCWSTR host, LPCWSTR printerName, LPCWSTR userName) {
  return platform::GuardExport(
      [&] {
        const auto ansi = [](LPCWSTR text) { return text ? platform::WideToAnsi(text) : std::string(); };
        // These strings own the text behind the c_str() pointers, so they must live until the call
        // returns.
        const std::string h = ansi(host), p = ansi(printerName), u = ansi(userName);
        return TestSecurityPrintA(h.c_str(), p.c_str(), u.c_str());
      },
      platform::FailWith(FALSE));
}
