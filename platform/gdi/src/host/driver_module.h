#pragma once

// A printer graphics driver module, loaded by its Windows name through the spooler's loader of
// driver files (platform/driver_file.h: its DllMain told of the attach) and enabled once:
// DrvQueryDriverInfo asked, DrvEnableDriver given the host's engine version, its
// function table kept by index. Shared by every DC that uses it; unloaded (DrvDisableDriver, then
// the module freed) when the last one lets go.
#include <map>
#include <memory>
#include <string>

#include "platform/driver_file.h"
#include "platform/error.h"
#include "platformgdi/driver_entries.h"
#include "platformgdi/printer_dc.h"

namespace platform::gdi {

class DriverModule {
 public:
  // The module of `windowsName` ("x.dll"), enabled; one instance a module while anyone holds it.
  // Throws DcError (ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND, ERROR_UNKNOWN_PRINTER_DRIVER).
  static std::shared_ptr<DriverModule> Load(const std::u16string& windowsName);
  ~DriverModule();
  DriverModule(const DriverModule&) = delete;
  DriverModule& operator=(const DriverModule&) = delete;

  // The table's function of `index` as `Function`; nullptr when the driver has none.
  template <class Function>
  Function Get(ULONG index) const {
    const auto found = entries_.find(index);
    return found == entries_.end() ? nullptr : reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found->second));
  }
  const DRVENABLEDATA& Table() const { return table_; }

 private:
  DriverModule() = default;
  platform::DriverFile library_;
  DRVENABLEDATA table_{};
  std::map<ULONG, PFN> entries_;
  PFN_DrvDisableDriver disable_ = nullptr;
};

}  // namespace platform::gdi
