/*
 * Loads and enables driver modules, sharing each through a cache of weak pointers keyed by name.
 * The cache keeps no module alive: the last holder's release runs the destructor, and a later Load
 * finds the entry expired and starts afresh.
 */
#include "host/driver_module.h"

#include <mutex>

#include "platform/text.h"

namespace platform::gdi {

namespace {

std::mutex& CacheLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::u16string, std::weak_ptr<DriverModule>>& Cache() {
  static std::map<std::u16string, std::weak_ptr<DriverModule>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<DriverModule> DriverModule::Load(const std::u16string& windowsName) {
  // Held until the module is cached, so two threads cannot both enable the same driver.
  std::lock_guard guard(CacheLock());
  if (auto loaded = Cache()[windowsName].lock()) return loaded;
  const std::string name = WideToUtf8(windowsName);
  std::shared_ptr<DriverModule> module(new DriverModule);
  module->library_ = platform::DriverFile::Load(windowsName);
  if (!module->library_) {
    const DWORD error = GetLastError();
    throw DcError(error, name + (error == ERROR_DLL_INIT_FAILED ? " refused to attach" : " not found"));
  }
  // A driver that says it is not a user-mode driver is not one this host can run.
  if (auto query = module->library_.Bind<PFN_DrvQueryDriverInfo>("DrvQueryDriverInfo")) {
    DWORD userMode = 0, needed = 0;
    // A driver that fails the query is accepted; only an explicit 0 refuses it.
    if (query(DRVQUERY_USERMODE, &userMode, sizeof userMode, &needed) && userMode == 0)
      throw DcError(ERROR_UNKNOWN_PRINTER_DRIVER, name + " is not a user-mode driver");
  }
  auto enable = module->library_.Bind<PFN_DrvEnableDriver>("DrvEnableDriver");
  if (enable == nullptr) throw DcError(ERROR_PROC_NOT_FOUND, name + " has no DrvEnableDriver");
  if (!enable(DDI_DRIVER_VERSION_HOST, sizeof(DRVENABLEDATA), &module->table_) ||
      (module->table_.c != 0 && module->table_.pdrvfn == nullptr))
    throw DcError(ERROR_UNKNOWN_PRINTER_DRIVER, name + " failed DrvEnableDriver");
  for (ULONG i = 0; i < module->table_.c; ++i)
    module->entries_[module->table_.pdrvfn[i].iFunc] = module->table_.pdrvfn[i].pfn;
  // Bound only once the driver is enabled: a throw before this destroys the module without calling
  // DrvDisableDriver.
  module->disable_ = module->library_.Bind<PFN_DrvDisableDriver>("DrvDisableDriver");
  Cache()[windowsName] = module;
  return module;
}

DriverModule::~DriverModule() {
  // Runs before the members are destroyed, while library_ still holds the driver's code.
  if (disable_ != nullptr) disable_();
}

}  // namespace platform::gdi
