#pragma once

// Printer drivers in the store, by environment. Private to the spooler.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "spooler_store.h"

namespace platform::spooler {

// The environment of this host's own drivers, from the platform's version: "Windows 4.0" on the
// 9x family, "Windows NT x86" on NT before 5.2 (there was no 64-bit Windows before it), else
// "Windows x64" (the default version). Reads the registry: call it outside a store step.
std::u16string NativeEnvironment();

// The known environment's stored spelling (the native one for null or empty), or nothing.
std::optional<std::u16string> CanonicalEnvironment(LPCWSTR environment);
// <root>/spooler/drivers/<folder of the environment>, created when missing.
std::filesystem::path DriverDirectory(std::u16string_view environment);

const Key* FindDriver(const Key& print, std::u16string_view environment, std::u16string_view name);

}  // namespace platform::spooler
