/*
 * Handles printui's two sheet switches in three steps: the arguments are parsed into a request,
 * the named printer is opened, and the handle goes either to the spooler's document sheet or to
 * the configuration module's own property sheet. The handle stays open for as long as the sheet
 * runs and is closed in one place, whatever the outcome. Results are Windows error codes as int,
 * and a cancelled sheet counts as success.
 */
#include "printui_sheets.h"

#include <algorithm>
#include <optional>

#include "platform/ascii.h"
#include "platform/driver_file.h"
#include "platform/error.h"
#include "platform/message_box.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace platform {
namespace {

struct SheetRequest {
  bool preferences = false;  // /e, else /p
  std::string printer;
};

// Scans from index 1, so the first argument is never interpreted. Exactly one of /e and /p is
// accepted, a repeated /n keeps the last name, and a /n with nothing after it is refused like an
// unknown word.
std::optional<SheetRequest> ParseSheetRequest(const std::vector<std::string>& arguments) {
  SheetRequest request;
  bool sheet = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string word = AsciiToLower(arguments[i]);
    if (word == "/n" && i + 1 < arguments.size()) {
      request.printer = arguments[++i];
    } else if ((word == "/e" || word == "/p") && !sheet) {
      sheet = true;
      request.preferences = word == "/e";
    } else {
      return std::nullopt;
    }
  }
  if (!sheet || request.printer.empty()) return std::nullopt;
  return request;
}

// The printer with the right to store its default DEVMODE, else for use alone.
HANDLE OpenForSheet(std::u16string& name) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterW(name.data(), &printer, &all)) return printer;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  return OpenPrinterW(name.data(), &printer, &use) ? printer : nullptr;
}

// The printing preferences: the result of OK becomes the queue's default DEVMODE.
int Preferences(HANDLE printer, std::u16string& name) {
  // Without an output buffer and with mode 0 the call only reports the bytes a DEVMODE of this
  // printer takes, private driver part included.
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) return static_cast<int>(GetLastError() ? GetLastError() : ERROR_INVALID_DATA);
  std::vector<BYTE> input(static_cast<std::size_t>(size)), output(static_cast<std::size_t>(size));
  auto* in = reinterpret_cast<DEVMODEW*>(input.data());
  auto* out = reinterpret_cast<DEVMODEW*>(output.data());
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)));
  const auto* queue = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  if (!GetPrinterW(printer, 2, info.data(), static_cast<DWORD>(info.size()), &needed))
    return static_cast<int>(GetLastError());
  DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT;
  // The stored DEVMODE seeds the sheet only if it fits the input buffer: with a size of 1220, 220
  // public plus 1000 private bytes are copied, while 220 plus 1200 are left out and the sheet
  // starts without input.
  if (queue->pDevMode != nullptr &&
      static_cast<LONG>(queue->pDevMode->dmSize) + queue->pDevMode->dmDriverExtra <= size) {
    std::copy_n(reinterpret_cast<const BYTE*>(queue->pDevMode),
                queue->pDevMode->dmSize + queue->pDevMode->dmDriverExtra, input.data());
    mode |= DM_IN_BUFFER;
  }
  const LONG answer =
      DocumentPropertiesW(nullptr, printer, name.data(), out, (mode & DM_IN_BUFFER) ? in : nullptr, mode);
  if (answer < 0) return static_cast<int>(GetLastError() ? GetLastError() : ERROR_GEN_FAILURE);
  if (answer != IDOK) return 0;
  // A shallow copy: its strings still point into info, which must outlive the SetPrinterW call.
  PRINTER_INFO_2W change = *queue;
  change.pDevMode = out;
  change.pSecurityDescriptor = nullptr;
  return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&change), 0) ? 0 : static_cast<int>(GetLastError());
}

// The printer's properties through its configuration module.
int Properties(HANDLE printer) {
  const DriverFile module = DriverFile::ConfigurationOf(printer);
  if (!module) return static_cast<int>(ERROR_MOD_NOT_FOUND);
  const auto properties = module.Bind<PFN_PrinterProperties>("PrinterProperties");
  if (properties == nullptr) return static_cast<int>(ERROR_PROC_NOT_FOUND);
  // Cleared first, so that a code read after a FALSE return comes from this call and not from an
  // earlier one.
  SetLastError(ERROR_SUCCESS);
  if (properties(nullptr, printer)) return 0;
  const DWORD error = GetLastError();
  // FALSE alone is no failure; only a missing module or entry point is reported, and other codes
  // become 0.
  return error == ERROR_MOD_NOT_FOUND || error == ERROR_PROC_NOT_FOUND ? static_cast<int>(error) : 0;
}

}  // namespace

bool IsPrintUiSheet(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& word) {
    const std::string lower = AsciiToLower(word);
    return lower == "/e" || lower == "/p";
  });
}

int RunPrintUiSheet(const std::vector<std::string>& arguments) {
  const auto request = ParseSheetRequest(arguments);
  if (!request) return static_cast<int>(ERROR_INVALID_PARAMETER);
  std::u16string name = Utf8ToWide(request->printer);
  HANDLE printer = OpenForSheet(name);
  if (printer == nullptr) return static_cast<int>(GetLastError());
  const int result = request->preferences ? Preferences(printer, name) : Properties(printer);
  ClosePrinter(printer);
  return result;
}

}  // namespace platform
