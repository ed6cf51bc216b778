#pragma once

// Makes the account running a test an ordinary user of a queue: its record then names `sid` alone
// as the queue's administrator, as another account's queue does.
#include <string>

#include "platform/registry.h"

namespace platform_testing {

inline LONG NameQueueAdministrator(const std::u16string& queue, const std::u16string& sid) {
  const std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + queue;
  HKEY key = nullptr;
  if (const LONG error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key)) return error;
  const std::u16string list = sid + u'\0' + u'\0';
  const LONG error = RegSetValueExW(key, u"Administrators", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                                    static_cast<DWORD>(list.size() * 2));
  RegCloseKey(key);
  return error;
}

// An account that no test runs as.
inline constexpr char16_t kOtherAccountSid[] = u"S-1-5-21-0-0-0-4000000000";

}  // namespace platform_testing
