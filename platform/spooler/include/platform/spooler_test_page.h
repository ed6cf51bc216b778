#pragma once

// The test page of a printer, as "rundll32 printui.dll,PrintUIEntry /k /n <printer>" prints one:
// a job named "Test Page" on the printer, sent to its port like any other job.
//
// The page's bytes come from a replaceable source: by default a short text naming the printer,
// its driver and its port; a test sets its own for the life of a ScopedTestPageSource. A host that
// renders through the queue's graphics driver sets a TestPagePrinter, which prints the page itself.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

struct TestPageInfo {
  std::u16string printerName;
  std::u16string driverName;
  std::u16string portName;
};

using TestPageSource = std::function<std::string(const TestPageInfo& page)>;

// Sets the source (an empty function restores the default) and returns the one before.
PLATFORM_API TestPageSource SetTestPageSource(TestPageSource source);

class PLATFORM_API ScopedTestPageSource {
 public:
  explicit ScopedTestPageSource(TestPageSource source);
  ~ScopedTestPageSource();
  ScopedTestPageSource(const ScopedTestPageSource&) = delete;
  ScopedTestPageSource& operator=(const ScopedTestPageSource&) = delete;

 private:
  TestPageSource previous_;
};

// The page's text, a line an entry: a title, a blank line and the printer's names. The default
// source writes these lines as plain text.
PLATFORM_API std::vector<std::u16string> TestPageLines(const TestPageInfo& page);

// Prints the page itself, as a host that renders through the queue's graphics driver does:
// nullopt where the queue has no graphics driver (the source's bytes are written instead), else
// whether it printed (FALSE with the last error set). Unset by default.
using TestPagePrinter = std::function<std::optional<BOOL>(const TestPageInfo& page)>;

// Sets the printer (an empty function restores the default) and returns the one before.
PLATFORM_API TestPagePrinter SetTestPagePrinter(TestPagePrinter printer);

// Prints the test page on `printerName`; FALSE with the last error set when the printer does not
// open or the job fails.
PLATFORM_API BOOL PrintTestPageW(LPCWSTR printerName);

// What rundll32 does with "printui.dll,PrintUIEntry" and its switches (the argument vector after
// the program name, UTF-8): "/k" with "/n <printer>" prints the test page; "/if /b <printer> /f
// <inf> /r <port> /m <model>" installs the INF's driver and adds the printer, "/ia /f <inf> /m
// <model>" installs the driver alone (the INF is stored, the model's files copied into the driver
// folder, its language monitor and AddReg sections installed); "/e /n <printer>" shows the
// printing preferences (the document sheet on the queue's default DEVMODE with DM_USER_DEFAULT; OK
// stores the result as the queue's default DEVMODE) and "/p /n <printer>" the printer's properties
// (its configuration module's PrinterProperties); both need a GUI thread. Returns the exit code:
// 0 when done, the Windows error number otherwise (ERROR_INVALID_PARAMETER for a command line it
// does not take).
PLATFORM_API int RunPrintUiEntry(const std::vector<std::string>& arguments);

}  // namespace platform
