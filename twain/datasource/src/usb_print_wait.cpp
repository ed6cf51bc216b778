// The USB source shares its cable with the printer: while a USB print queue of the maker's driver
// holds a job, the user is asked to retry or cancel before the scanner is used.
#include <memory>
#include <vector>

#include "platform/ascii.h"
#include "platform/module.h"
#include "platform/spooler.h"
#include "platform/string_table.h"
#include "platform/text.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/source_state.h"
#include "twain_datasource/source_ui.h"
#include "twain_datasource/usb_transport.h"

namespace tavds {
namespace {

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  return text.size() >= prefix.size() &&
         platform::AsciiEqualsNoCase(platform::WideToUtf8(text.substr(0, prefix.size())), platform::WideToUtf8(prefix));
}

bool HasJob(const std::u16string& printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) return false;
  DWORD needed = 0, returned = 0;
  EnumJobsW(printer, 0, 1, 1, nullptr, 0, &needed, &returned);
  ClosePrinter(printer);
  return needed > 0 || returned > 0;
}

// Whether a local printer of the driver named by TWAIN/PrinterName on a USB port has a job.
bool UsbQueueBusy() {
  char maker[64] = {};
  LoadStringA(platform::CurrentModule(), IDS_MAKER_NAME, maker, sizeof maker);
  const std::u16string driver = platform::AnsiToWide(ReadSettingText("PrinterName", maker));
  DWORD needed = 0, returned = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned)) return false;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    const PRINTER_INFO_2W& info = printers[i];
    if (!info.pPrinterName || !info.pDriverName || !info.pPortName) continue;
    if (StartsWithNoCase(info.pDriverName, driver) && StartsWithNoCase(info.pPortName, u"USB") &&
        HasJob(info.pPrinterName))
      return true;
  }
  return false;
}

}  // namespace

bool WaitWhileUsbPrinting() {
  while (UsbQueueBusy())
    if (ShowTextBox(State().dialog, IDS_NOW_PRINTING, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) return false;
  return true;
}

}  // namespace tavds
