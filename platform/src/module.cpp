/*
 * Provides the Windows module calls on top of the dynamic loader. An HMODULE is the handle dlopen
 * returns, which is also the loader's link map, so handles from loading and from ModuleFromAddress
 * can be compared. Windows file names are first mapped to their names here, then looked for in the
 * caller's folder, the system folder and the linker's own path. Failures are reported through the
 * last error.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Empty when the link cannot be read; the GetModuleFileName calls then return 0.
fs::path MainProgramPath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec);
}

HMODULE Open(const fs::path& file) {
  // RTLD_NOW makes an unresolved symbol fail here and not at its first use; RTLD_LOCAL keeps the
  // module's symbols out of lookups by modules loaded later. A missing dependency is reported with
  // the same error as a missing file.
  HMODULE module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

// The file LoadLibrary looks for: a name without extension is a library (".so"), a trailing "."
// ends a name that has none; any other name maps as MapModuleFileName does.
std::string LoadFileName(std::string_view windowsName) {
  // "Foo" gives "Foo.so", "Foo." gives "Foo" and "sub\Foo.DLL" gives "sub/Foo.so".
  std::string name(windowsName);
  std::replace(name.begin(), name.end(), '\\', '/');
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is the base.
  const std::string_view base = std::string_view(name).substr(name.rfind('/') + 1);
  if (base.ends_with('.')) {
    name.pop_back();
    return name;
  }
  if (base.find('.') == std::string_view::npos) return name + ".so";
  return MapModuleFileName(windowsName);
}

// The platform's system folder, where the installer copies shared modules; none when the root
// cannot be had.
fs::path SystemFolder() {
  // The exception is turned into an empty path, which LoadLibraryFrom skips, so a missing root
  // does not stop the search.
  try {
    return KnownFolder(Folder::System);
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

// Returns the length without the NUL when the text fits. Otherwise it fills the buffer, ends it
// with a NUL and returns the full size with the error set: 10 characters into a buffer of 10 store
// 9 and return 10.
template <typename Char>
DWORD CopyCut(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (text.size() < size) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = Char{};
    return static_cast<DWORD>(text.size());
  }
  std::copy_n(text.begin(), size - 1, buffer);
  buffer[size - 1] = Char{};
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace

// "Lib\Foo.DLL" becomes "Lib/Foo.so" and "App.exe" becomes "App". The extension is compared
// without regard to case, and other extensions stay as they are.
std::string MapModuleFileName(std::string_view windowsName) {
  std::string name(windowsName);
  std::replace(name.begin(), name.end(), '\\', '/');
  const std::size_t slash = name.rfind('/');
  const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // No extension, or a dot that only starts the base name (".dll") or lies in a folder name.
  if (dot == std::string::npos || dot <= baseStart) return name;
  const std::string extension = AsciiToLower(std::string_view(name).substr(dot));
  if (extension == ".dll") return name.substr(0, dot) + ".so";
  if (extension == ".exe") return name.substr(0, dot);
  return name;
}

// Accepts an address of code or data inside a loaded module; null when it belongs to none.
HMODULE ModuleFromAddress(const void* address) {
  Dl_info info;
  link_map* map = nullptr;
  if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
  // The loader's handles are its link maps, so this is the handle dlopen gives for the module.
  return map;
}

// A null module means the main program. An empty path means failure, which the GetModuleFileName
// calls turn into 0.
fs::path ModulePath(HMODULE module) {
  if (!module) return MainProgramPath();
  link_map* map = nullptr;
  if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {};
  }
  // The loader keeps an empty name for the main program, so its path comes from /proc instead.
  if (!map->l_name || !*map->l_name) return MainProgramPath();
  std::error_code ec;
  const fs::path path = fs::absolute(map->l_name, ec);
  return ec ? fs::path(map->l_name) : path.lexically_normal();
}

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
  const fs::path path = ModulePath(module);
  if (path.empty()) return 0;
  return CopyCut(Utf8ToWide(path.string()), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
  const fs::path path = ModulePath(module);
  if (path.empty()) return 0;
  return CopyCut(WideToAnsi(Utf8ToWide(path.string())), buffer, size);
}

HMODULE LoadLibraryFrom(const fs::path& callerFolder, std::string_view fileName) {
  if (fileName.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const fs::path mapped = LoadFileName(fileName);
  // The backslashes are slashes by now, so a Windows path also shows its parent here.
  if (mapped.has_parent_path()) {
    // A path is loaded from there only; a relative one never from the working directory.
    if (mapped.is_absolute()) return Open(mapped);
    if (callerFolder.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    return Open(callerFolder / mapped);
  }
  // The first folder that has the file decides: if it does not load from there, the next folder is
  // not tried.
  for (const fs::path& folder : {callerFolder, SystemFolder()}) {
    if (folder.empty()) continue;
    const fs::path candidate = folder / mapped;
    std::error_code ec;
    if (fs::exists(candidate, ec)) return Open(candidate);
  }
  // A plain name makes dlopen search the standard linker path.
  return Open(mapped);
}

HMODULE LoadLibraryFrom(const fs::path& callerFolder, std::u16string_view fileName) {
  return LoadLibraryFrom(callerFolder, std::string_view(WideToUtf8(fileName)));
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) {
    SetLastError(module ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* address = ::dlsym(module, name);
  if (!address) SetLastError(ERROR_PROC_NOT_FOUND);
  return address;
}

// dlclose gives back one reference, so the module stays loaded while other references to it
// remain.
BOOL FreeLibrary(HMODULE module) {
  if (!module || ::dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// The suffix is mapped like a file name, so "_Plugin.dll" looks for "_plugin.so". A file counts
// when its lower-case name ends in ".so" and contains the mapped text at any position.
std::vector<fs::path> FindModulesBySuffix(const fs::path& folder, std::string_view windowsSuffix) {
  std::vector<fs::path> found;
  const std::string suffix = AsciiToLower(MapModuleFileName(windowsSuffix));
  if (suffix.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return found;
  }
  std::error_code ec;
  // An error while reading the folder ends the loop, and what was found so far is still returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = AsciiToLower(it->path().filename().string());
    std::error_code statusError;
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0) continue;
    if (name.find(suffix) == std::string::npos || !it->is_regular_file(statusError)) continue;
    found.push_back(it->path());
  }
  // Directory order is unspecified; sorting by file name gives callers the same order on each run.
  std::sort(found.begin(), found.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  return found;
}

}  // namespace platform
