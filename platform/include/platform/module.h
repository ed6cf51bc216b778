#pragma once

// Modules (shared libraries and programs) by their Windows file names.
//
// A Windows module name maps onto the file built here: "tavcodec.dll" is tavcodec.so,
// "Watchpost.exe" is Watchpost; the case of the base name is kept and the extension is compared
// without case. A bare name is looked up in the folder of the module that loads it, then in the
// platform's system folder (KnownFolder(Folder::System), where shared modules are copied), then
// through the dynamic linker's search; never in the working directory. That search takes in the run path
// of the object that calls dlopen: the folder of platform.so (of the program in the sanitizer
// builds, where AddressSanitizer's dlopen is the program's), which is where the suite's modules
// are built, so a module copied elsewhere still finds a bare name there.
//
// An HMODULE is the loader's handle of the module (what dlopen answers); handles of modules found
// through CurrentModule or LoadLibrary work with every function here.
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

// The file name a Windows module name maps to: ".dll" becomes ".so", ".exe" is dropped, any other
// name is kept. Backslashes are folder separators; folders are kept as given.
PLATFORM_API std::string MapModuleFileName(std::string_view windowsName);

// The module that holds `address` (code or data), or nullptr when no module does. The main
// program's handle is the one dlopen(nullptr) gives.
PLATFORM_API HMODULE ModuleFromAddress(const void* address);

// GetModuleFileName: the full path of a module; nullptr names the main program. An empty path
// with the last error set (ERROR_INVALID_HANDLE) for a handle that names no module.
PLATFORM_API std::filesystem::path ModulePath(HMODULE module);

// The Windows buffer form: copies the path (NUL-terminated) and returns its length without the
// NUL. When the buffer is too small the path is cut to size - 1 characters, NUL-terminated, the
// result is `size` and the last error ERROR_INSUFFICIENT_BUFFER. 0 on failure. The A form uses
// the process-wide ANSI code page.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);
PLATFORM_API DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// Loads a module by its Windows file name, searching from `callerFolder`. As on Windows, a name
// without extension is a library ("kodo5e" loads kodo5e.so) and a trailing "." ends a name that
// has none ("kodo5e." loads the file kodo5e); any other name is mapped as MapModuleFileName does.
// - a name with folders is loaded from that path only (a relative one is taken relative to
//   `callerFolder`);
// - a bare name is tried in `callerFolder`, then in the system folder, then through the dynamic
//   linker's search (above).
// nullptr with ERROR_MOD_NOT_FOUND when it cannot be loaded. Each successful call takes a
// reference that FreeLibrary gives back.
PLATFORM_API HMODULE LoadLibraryFrom(const std::filesystem::path& callerFolder, std::string_view fileName);
PLATFORM_API HMODULE LoadLibraryFrom(const std::filesystem::path& callerFolder, std::u16string_view fileName);

PLATFORM_API void* GetProcAddress(HMODULE module, const char* name);  // nullptr: ERROR_PROC_NOT_FOUND
PLATFORM_API BOOL FreeLibrary(HMODULE module);

// The libraries in `folder` whose file name (a ".so" file) contains the mapped `windowsSuffix`
// ("xwire.dll" finds tavxwire.so and QELXWIRE.SO), compared without case, sorted by name so
// the first one is a stable answer. Full paths.
PLATFORM_API std::vector<std::filesystem::path> FindModulesBySuffix(const std::filesystem::path& folder,
                                                                    std::string_view windowsSuffix);

namespace module_detail {
// One hidden object in every module that includes this header: its address names that module,
// whichever module the inline functions below end up compiled into.
__attribute__((visibility("hidden"))) inline const char kAnchor = 0;
}  // namespace module_detail

// The module whose code calls this (the .so it is compiled into, or the main program).
inline HMODULE CurrentModule() { return ModuleFromAddress(&module_detail::kAnchor); }

// GetModuleFileName of "this module".
inline std::filesystem::path CurrentModulePath() { return ModulePath(CurrentModule()); }

// LoadLibrary as the calling module does it: its own folder first, then the linker path.
inline HMODULE LoadLibrary(std::string_view fileName) {
  return LoadLibraryFrom(CurrentModulePath().parent_path(), fileName);
}
inline HMODULE LoadLibrary(std::u16string_view fileName) {
  return LoadLibraryFrom(CurrentModulePath().parent_path(), fileName);
}

// A loaded module owned by one object: freed (FreeLibrary) when the object goes; movable, not
// copyable. Its exports are bound by name with the type the library's public header publishes for
// them, so a caller whose idea of a signature differs from the export's does not compile:
//
//   platform::Library codec = platform::Library::Load("tavcodec.dll");
//   auto encode = codec.Bind<PFN_QelBase64Encode>("QelBase64Encode");  // nullptr when missing
class Library {
 public:
  Library() = default;
  // Takes over a handle that LoadLibrary or LoadLibraryFrom gave (nullptr: an empty library).
  explicit Library(HMODULE module) noexcept : module_(module) {}
  Library(Library&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
  Library& operator=(Library&& other) noexcept {
    if (this != &other) {
      Free();
      module_ = std::exchange(other.module_, nullptr);
    }
    return *this;
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { Free(); }

  // LoadLibrary as the calling module does it (its own folder, then the linker path), and
  // LoadLibraryFrom; an empty library with the last error set when the module cannot be loaded.
  static Library Load(std::string_view fileName) { return Library(LoadLibrary(fileName)); }
  static Library LoadFrom(const std::filesystem::path& callerFolder, std::string_view fileName) {
    return Library(LoadLibraryFrom(callerFolder, fileName));
  }

  explicit operator bool() const noexcept { return module_ != nullptr; }
  HMODULE Handle() const noexcept { return module_; }

  // The export `name` as a `Function` (a function pointer type); nullptr with the last error
  // ERROR_PROC_NOT_FOUND when the module has no such export, ERROR_INVALID_HANDLE when empty.
  template <class Function>
  Function Bind(const char* name) const {
    static_assert(std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>,
                  "Bind takes a function pointer type");
    return reinterpret_cast<Function>(GetProcAddress(module_, name));
  }

  // The same into `function`, whose type names the export's; false when it is missing.
  template <class Function>
  bool Bind(const char* name, Function& function) const {
    function = Bind<Function>(name);
    return function != nullptr;
  }

  void Free() noexcept {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::FreeLibrary;
using platform::GetModuleFileNameA;
using platform::GetModuleFileNameW;
using platform::GetProcAddress;
using platform::LoadLibrary;
