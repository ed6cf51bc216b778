#include "platform/inf_store.h"

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "platform/ascii.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadAll(const fs::path& path) {
  std::string bytes;
  if (ReadWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

fs::path InfStoreFolder() { return Root() / "Windows" / "Inf"; }

bool IsStoredInfName(std::string_view name) {
  if (name.size() < 8 || !AsciiEqualsNoCase(name.substr(0, 3), "oem") ||
      !AsciiEqualsNoCase(name.substr(name.size() - 4), ".inf"))
    return false;
  for (char c : name.substr(3, name.size() - 7))
    if (c < '0' || c > '9') return false;
  return true;
}

DWORD StoreOemInf(const fs::path& source, DWORD copyStyle, fs::path& stored) {
  stored.clear();
  const std::optional<std::string> bytes = ReadAll(source);
  if (!bytes) return ERROR_FILE_NOT_FOUND;
  std::error_code ec;
  const fs::path folder = InfStoreFolder();
  fs::create_directories(folder, ec);
  std::set<unsigned long> used;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!IsStoredInfName(name) || name.size() > 20) continue;
    used.insert(std::stoul(name.substr(3, name.size() - 7)));
    if (ReadAll(entry.path()) == bytes) {
      stored = entry.path();
      return (copyStyle & SP_COPY_NOOVERWRITE) ? ERROR_FILE_EXISTS : 0;
    }
  }
  if (copyStyle & SP_COPY_REPLACEONLY) return ERROR_FILE_NOT_FOUND;
  unsigned long number = 0;
  while (used.count(number)) ++number;
  const fs::path target = folder / ("oem" + std::to_string(number) + ".inf");
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!(out << *bytes) || !out.flush()) return ERROR_WRITE_FAULT;
  stored = target;
  return 0;
}

DWORD RemoveStoredInf(std::string_view name) {
  if (!IsStoredInfName(name)) return ERROR_INVALID_NAME;
  // Names match without case, as on Windows.
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(InfStoreFolder(), ec)) {
    if (!AsciiEqualsNoCase(entry.path().filename().string(), name)) continue;
    return fs::remove(entry.path(), ec) ? 0 : ErrorFromErrno(ec.value());
  }
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace platform
