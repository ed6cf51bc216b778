/*
 * Answers a device capability query by opening the queue, loading the interface module of its
 * driver and handing the request to that module's DrvDeviceCapabilities. Each failure on the way
 * is thrown as a DcError, which the second lambda turns into a last error and a return of -1.
 */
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
        // Declared before the module, so the handle is closed only after the module has been let
        // go.
        const Printer printer(device);
        // The interface module as the spooler loads it: attached, one instance while held.
        const platform::DriverFile module = platform::DriverFile::ConfigurationOf(printer.handle);
        if (!module) throw DcError(GetLastError(), "no interface module");
        const auto capabilities = module.Bind<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
        if (capabilities == nullptr) throw DcError(ERROR_PROC_NOT_FOUND, "no DrvDeviceCapabilities");
        std::u16string name = device;
        return int(capabilities(printer.handle, name.data(), capability, output, const_cast<DEVMODEW*>(devmode)));
      },
      [] {
        try {
          // Rethrown to sort the exception by type, which works only while it is being handled.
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
