/*
 * Renames a file at once or, with MOVEFILE_DELAY_UNTIL_REBOOT, records the move in the registry
 * and leaves the file alone. The record is a list of source and target pairs, and a new pair goes
 * behind those already there.
 */
#include "platform/move_file.h"

#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/text.h"

namespace platform {
namespace {

LONG RecordPendingMove(std::u16string_view source, std::u16string_view target) {
  RegistryKey key;
  if (const LONG error = key.Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager"))
    return error;
  DWORD type = 0, size = 0;
  std::u16string list;
  // The first query gets the size in bytes, the second the data. A missing value or one of another
  // type starts an empty list.
  if (RegQueryValueExW(key.Get(), u"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == 0 &&
      type == REG_MULTI_SZ && size >= sizeof(char16_t)) {
    list.resize(size / sizeof(char16_t));
    RegQueryValueExW(key.Get(), u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<LPBYTE>(list.data()),
                     &size);
    list.resize(size / sizeof(char16_t));
    // Pairs of texts, the empty target among them, then the list's own final NUL.
    if (!list.empty() && list.back() == u'\0') list.pop_back();
  }
  list += u"\\??\\" + std::u16string(source) + u'\0';
  if (!target.empty()) list += u"\\??\\" + std::u16string(target);
  list += u'\0';
  list += u'\0';
  return key.WriteValue(u"PendingFileRenameOperations", REG_MULTI_SZ, list.data(),
                        static_cast<DWORD>(list.size() * sizeof(char16_t)));
}

}  // namespace

BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags) {
  // The new name may be missing only for a delayed move, where it means deletion.
  if (!existingName || !*existingName || (!(flags & MOVEFILE_DELAY_UNTIL_REBOOT) && (!newName || !*newName))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    const LONG error = RecordPendingMove(existingName, newName ? newName : u"");
    SetLastError(static_cast<DWORD>(error));
    return error == 0;
  }
  const std::filesystem::path source = WideToUtf8(existingName), target = WideToUtf8(newName);
  std::error_code ec;
  // rename replaces an existing target silently, so without the flag its presence is tested first.
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && std::filesystem::exists(target, ec)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  std::filesystem::rename(source, target, ec);
  if (ec) {
    SetLastError(ErrorFromErrno(ec.value()));
    return FALSE;
  }
  return TRUE;
}

}  // namespace platform
