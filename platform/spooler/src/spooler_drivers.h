#pragma once

// Printer drivers in the store, by environment. Private to the spooler.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "spooler_store.h"

namespace platform::spooler {

inline constexpr std::u16string_view kDefaultEnvironment = u"Windows x64";

// The known environment's stored spelling ("Windows x64" for null or empty), or nothing.
std::optional<std::u16string> CanonicalEnvironment(LPCWSTR environment);
// <root>/spooler/drivers/<folder of the environment>, created when missing.
std::filesystem::path DriverDirectory(std::u16string_view environment);

const Key* FindDriver(const Key& print, std::u16string_view environment, std::u16string_view name);

}  // namespace platform::spooler
