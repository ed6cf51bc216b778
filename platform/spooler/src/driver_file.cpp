#include "platform/driver_file.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/error.h"
#include "platform/spooler.h"

namespace platform {

struct DriverFile::Held {
  Library library;
  PFN_DllMain dllMain = nullptr;
};

namespace {

// The modules held, by loader handle. A module whose last holder is detaching it stays listed
// (expired) until it is gone, so a new load waits instead of attaching before that detach.
struct Loaded {
  std::mutex mutex;
  std::condition_variable released;
  std::map<HMODULE, std::weak_ptr<DriverFile::Held>> held;
};

Loaded& Modules() {
  static Loaded* loaded = new Loaded;  // never destroyed: holders may outlive static destruction
  return *loaded;
}

void Release(DriverFile::Held* held) {
  Loaded& loaded = Modules();
  std::lock_guard lock(loaded.mutex);
  const HMODULE handle = held->library.Handle();
  if (held->dllMain) held->dllMain(handle, DLL_PROCESS_DETACH, nullptr);
  delete held;
  loaded.held.erase(handle);
  loaded.released.notify_all();
}

// The file the record names, else its file name searched as every module is.
Library Open(std::u16string_view windowsName) {
  Library library;
  const std::size_t slash = windowsName.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) library = Library(LoadLibraryFrom(std::filesystem::path(), windowsName));
  if (!library)
    library = Library(LoadLibrary(slash == std::u16string_view::npos ? windowsName : windowsName.substr(slash + 1)));
  return library;
}

}  // namespace

DriverFile DriverFile::Load(std::u16string_view windowsName) {
  Library library = Open(windowsName);
  if (!library) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return {};
  }
  const HMODULE handle = library.Handle();
  Loaded& loaded = Modules();
  std::unique_lock lock(loaded.mutex);
  for (auto found = loaded.held.find(handle); found != loaded.held.end(); found = loaded.held.find(handle)) {
    if (auto held = found->second.lock()) return DriverFile(std::move(held));
    loaded.released.wait(lock);
  }
  auto dllMain = library.Bind<PFN_DllMain>("DllMain");
  if (dllMain == nullptr) dllMain = library.Bind<PFN_DllMain>("DllEntryPoint");
  if (dllMain != nullptr && !dllMain(handle, DLL_PROCESS_ATTACH, nullptr)) {
    // As on Windows, a module that refuses the attach is told of the detach and unloaded.
    dllMain(handle, DLL_PROCESS_DETACH, nullptr);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return {};
  }
  std::shared_ptr<Held> held(new Held{std::move(library), dllMain}, Release);
  loaded.held[handle] = held;
  return DriverFile(std::move(held));
}

DriverFile DriverFile::ConfigurationOf(HANDLE printer) {
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return {};
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) return {};
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  if (driver->pConfigFile == nullptr || *driver->pConfigFile == u'\0') {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return {};
  }
  return Load(driver->pConfigFile);
}

HMODULE DriverFile::Handle() const noexcept { return held_ ? held_->library.Handle() : nullptr; }

}  // namespace platform
