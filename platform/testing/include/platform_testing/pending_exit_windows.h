#pragma once

// What the ExitWindowsEx stand-in recorded on the test's root, read straight from the registry
// store: the EWX_ flags, or nullopt when nothing was asked.
#include <optional>

#include "platform/registry.h"
#include "platform/registry_key.h"

namespace platform_testing {

inline std::optional<DWORD> PendingExitWindows() {
  platform::RegistryKey key;
  DWORD flags = 0;
  if (key.Open(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager") ||
      key.ReadDword(u"PendingExitWindows", flags))
    return std::nullopt;
  return flags;
}

}  // namespace platform_testing
