#pragma once

// A queue's driver files (its graphics driver, its configuration module) loaded as the spooler
// loads them: the file the driver record names, else the same file name searched as every module
// is (platform/module.h). A module's DllMain (or DllEntryPoint) is told of the attach when it is
// loaded and of the detach before it is unloaded; every DriverFile of one module shares one
// instance, so the attach runs once while any of them is held. DllMain runs under the loader's
// lock, as on Windows: it must not load driver files itself.
#include <memory>
#include <string_view>

#include "platform/export.h"
#include "platform/module.h"
#include "platform/types.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;

using PFN_DllMain = BOOL (*)(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace platform {

class PLATFORM_API DriverFile {
 public:
  DriverFile() = default;

  // The module a driver record names ("C:/…/x.dll", "x.dll"); empty with the last error
  // ERROR_MOD_NOT_FOUND when it does not load, ERROR_DLL_INIT_FAILED when its DllMain refuses the
  // attach.
  static DriverFile Load(std::u16string_view windowsName);
  // The configuration module of the printer's driver; empty with the last error when the
  // printer, its driver or the module is missing.
  static DriverFile ConfigurationOf(HANDLE printer);

  explicit operator bool() const noexcept { return held_ != nullptr; }
  HMODULE Handle() const noexcept;

  // The export `name` as a `Function`; nullptr (ERROR_PROC_NOT_FOUND) when it is missing.
  template <class Function>
  Function Bind(const char* name) const {
    return reinterpret_cast<Function>(GetProcAddress(Handle(), name));
  }

  struct Held;  // the loaded module, private to the loader

 private:
  explicit DriverFile(std::shared_ptr<Held> held) : held_(std::move(held)) {}
  std::shared_ptr<Held> held_;
};

}  // namespace platform
