// The printer driver's folder, a queue's printer data values, libraries from the driver's
// folder, and access rights on printers.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bounded_copy.h"
#include "debug_log.h"
#include "export_guard.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

namespace fs = std::filesystem;

// A printer opened for use, closed at the end of the scope.
class OpenedPrinter {
 public:
  // A null name and a failed open both end in a null handle, which callers test through Get() and
  // the destructor skips.
  explicit OpenedPrinter(const WCHAR* name) {
    PRINTER_DEFAULTSW defaults{};
    defaults.DesiredAccess = PRINTER_ACCESS_USE;
    if (name == nullptr || !OpenPrinterW(name, &handle_, &defaults)) handle_ = nullptr;
  }
  ~OpenedPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  // A copy would close the same handle a second time.
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The folder of the printer's driver file, with a trailing separator; empty when unknown.
std::u16string DriverFolder(const WCHAR* printerName) {
  OpenedPrinter printer(printerName);
  if (printer.Get() == nullptr) return {};
  DWORD needed = 0;
  // The first call passes no buffer and only asks for the size, so its result is ignored. If it
  // cannot tell, needed stays too small for the record and the next line gives up.
  GetPrinterDriverW(printer.Get(), nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return {};
  // Rounded up to whole 8-byte words: 105 bytes needed give 14 words, or 112 bytes.
  std::vector<std::uint64_t> buffer((needed + 7) / 8);  // aligned for the record
  auto* bytes = reinterpret_cast<LPBYTE>(buffer.data());
  if (!GetPrinterDriverW(printer.Get(), nullptr, 2, bytes, needed, &needed)) return {};
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(bytes);
  if (info->pDriverPath == nullptr) return {};
  // The path text lies in the same buffer as the record, so it is converted while the buffer still
  // lives. A bare file name has no parent folder and counts as unknown.
  const fs::path folder = fs::path(platform::WideToUtf8(info->pDriverPath)).parent_path();
  if (folder.empty()) return {};
  return platform::Utf8ToWide(folder.string() + "/");
}

}  // namespace

using namespace pjlkit;

// The caller's buffer must hold MAX_PATH characters, as all of them are cleared first. An unknown
// printer or driver therefore leaves an empty text.
SUITE_EXPORT BOOL pridrvGetPrinterDriverFolder(const WCHAR* printerName, WCHAR* folder) {
  return Guarded("pridrvGetPrinterDriverFolder", FALSE, [&]() -> BOOL {
    if (folder == nullptr) return FALSE;
    std::memset(folder, 0, MAX_PATH * sizeof(WCHAR));
    const std::u16string found = DriverFolder(printerName);
    return !found.empty() && CopyWhole<char16_t>(found, folder, MAX_PATH) ? TRUE : FALSE;
  });
}

// The caller's buffer must hold 128 bytes. It is written only after the value has been read, so
// each FALSE leaves it as it was.
SUITE_EXPORT BOOL pridrvGetPrinterGUID(const WCHAR* printerName, const WCHAR* valueName, WCHAR* out) {
  return Guarded("pridrvGetPrinterGUID", FALSE, [&]() -> BOOL {
    constexpr DWORD kOutBytes = 128;  // what every caller gives
    if (out == nullptr || valueName == nullptr) return FALSE;
    OpenedPrinter printer(printerName);
    if (printer.Get() == nullptr) return FALSE;
    BYTE value[kOutBytes] = {};
    DWORD type = 0, needed = 0;
    // Room is kept for the terminator: a value that would not leave it is refused.
    if (GetPrinterDataW(printer.Get(), valueName, &type, value, kOutBytes - sizeof(WCHAR), &needed) != 0) {
      debuglog::Line("pridrvGetPrinterGUID: the value cannot be read (%u bytes needed)\n", needed);
      return FALSE;
    }
    std::memset(out, 0, kOutBytes);
    // At most 126 bytes, or 63 characters, are copied over the cleared buffer, so the last
    // character stays zero and ends the text.
    std::memcpy(out, value, std::min<DWORD>(needed, kOutBytes - sizeof(WCHAR)));
    return TRUE;
  });
}

// Tries three places in turn and returns the first module that loads: the printer driver's folder,
// the system folder, then LoadLibrary with the name alone. An unknown printer only skips the first
// step.
SUITE_EXPORT HMODULE pridrvLoadLibrary(const WCHAR* printerName, const WCHAR* fileName) {
  return Guarded("pridrvLoadLibrary", HMODULE{nullptr}, [&]() -> HMODULE {
    if (fileName == nullptr || fileName[0] == 0) return nullptr;
    const std::string name = platform::WideToUtf8(fileName);
    const std::u16string driverFolder = DriverFolder(printerName);
    if (!driverFolder.empty()) {
      const fs::path folder = platform::WideToUtf8(driverFolder);
      if (HMODULE module = platform::LoadLibraryFrom(folder, (folder / name).string())) return module;
    }
    const fs::path system = platform::KnownFolder(platform::Folder::System);
    if (HMODULE module = platform::LoadLibraryFrom(system, (system / name).string())) return module;
    return LoadLibrary(name);
  });
}

// The result is FALSE on every path, so the last error carries the answer. ERROR_INVALID_PARAMETER
// means a null name or a kind other than 0 and 1, ERROR_FILE_NOT_FOUND a missing path, and
// ERROR_NOT_SUPPORTED an object that was found but whose rights cannot be changed.
SUITE_EXPORT BOOL ModSec(const WCHAR* objectName, const WCHAR* accountName, DWORD accessMask, INT objectKind) {
  return Guarded("ModSec", FALSE, [&]() -> BOOL {
    debuglog::Line("ModSec: %s, %s, 0x%08X, kind %d\n", objectName ? platform::WideToUtf8(objectName).c_str() : "-",
                   accountName ? platform::WideToUtf8(accountName).c_str() : "-", accessMask, objectKind);
    if (objectName == nullptr || accountName == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (objectKind == 1) {
      // Opened only to learn whether the printer can be reached; the handle closes at the end of
      // this branch.
      OpenedPrinter printer(objectName);
      if (printer.Get() == nullptr) return FALSE;
    } else if (objectKind == 0) {
      std::error_code ec;
      // With the error code argument exists does not throw, and a path that cannot be examined
      // counts as missing.
      if (!fs::exists(fs::path(platform::WideToUtf8(objectName)), ec)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
      }
    } else {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Neither the spooler here nor the file system keeps access lists for named accounts.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  });
}
