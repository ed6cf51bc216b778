#include <vector>

#include "host/driver_module.h"
#include "platform/export_guard.h"
#include "platform/spooler.h"
#include "platformgdi/printer_gdi.h"

namespace platform::gdi {

namespace {

// The printer handle of one call.
struct Printer {
  HANDLE handle = nullptr;
  explicit Printer(LPCWSTR name) {
    if (name == nullptr || !OpenPrinterW(name, &handle, nullptr)) throw DcError(GetLastError(), "no such queue");
  }
  ~Printer() { ClosePrinter(handle); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
};

}  // namespace

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output, const DEVMODEW* devmode) {
  return GuardExport(
      [&] {
        const Printer printer(device);
        DWORD needed = 0;
        GetPrinterDriverW(printer.handle, nullptr, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(std::max<DWORD>(needed, 1));
        if (!GetPrinterDriverW(printer.handle, nullptr, 2, info.data(), needed, &needed))
          throw DcError(GetLastError(), "no driver");
        const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
        if (driver->pConfigFile == nullptr) throw DcError(ERROR_UNKNOWN_PRINTER_DRIVER, "no interface module");
        const platform::Library module = LoadDriverFile(driver->pConfigFile);
        const auto capabilities = module.Bind<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
        if (capabilities == nullptr) throw DcError(ERROR_PROC_NOT_FOUND, "no DrvDeviceCapabilities");
        std::u16string name = device;
        return int(capabilities(printer.handle, name.data(), capability, output, const_cast<DEVMODEW*>(devmode)));
      },
      [] {
        try {
          throw;
        } catch (const DcError& error) {
          SetLastError(error.Error());
        } catch (...) {
          SetLastError(ERROR_OUTOFMEMORY);
        }
        return -1;
      });
}

}  // namespace platform::gdi
