#include "registry_place.h"

#include "platform/registry_key.h"
#include "platform/text.h"

namespace msiexec {
namespace {

LONG Create(const RegistryPlace& place, platform::RegistryKey& key, bool& createdKey) {
  platform::RegistryKey existing;
  createdKey = existing.Open(RootKey(place.root), place.key) != ERROR_SUCCESS;
  return key.Create(RootKey(place.root), place.key);
}

}  // namespace

HKEY RootKey(int root) {
  switch (root) {
    case 0:
      return HKEY_CLASSES_ROOT;
    case 1:
      return HKEY_CURRENT_USER;
    case 3:
      return HKEY_USERS;
    default:
      return HKEY_LOCAL_MACHINE;
  }
}

std::optional<RegistryData> ReadRegistryValue(const RegistryPlace& place) {
  platform::RegistryKey key;
  if (key.Open(RootKey(place.root), place.key) != ERROR_SUCCESS) return std::nullopt;
  RegistryData data;
  DWORD size = 0;
  if (RegQueryValueExW(key.Get(), place.name.c_str(), nullptr, &data.type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.bytes.resize(size);
  if (RegQueryValueExW(key.Get(), place.name.c_str(), nullptr, &data.type, reinterpret_cast<BYTE*>(data.bytes.data()),
                       &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.bytes.resize(size);
  return data;
}

LONG WriteRegistryValue(const RegistryPlace& place, const RegistryData& data, bool& createdKey) {
  platform::RegistryKey key;
  if (const LONG status = Create(place, key, createdKey)) return status;
  return key.WriteValue(place.name.c_str(), data.type, data.bytes.data(), static_cast<DWORD>(data.bytes.size()));
}

LONG CreateRegistryKey(const RegistryPlace& place, bool& createdKey) {
  platform::RegistryKey key;
  return Create(place, key, createdKey);
}

void DeleteRegistryPlace(const RegistryPlace& place) {
  if (place.keyOnly) {
    RegDeleteKeyW(RootKey(place.root), place.key.c_str());
    return;
  }
  platform::RegistryKey key;
  if (key.Open(RootKey(place.root), place.key, KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
    key.DeleteValue(place.name.c_str());
}

std::string RegistryLine(const RegistryPlace& place) {
  std::string line = std::to_string(place.root) + '\t' + platform::WideToUtf8(place.key);
  if (!place.keyOnly) line += '\t' + platform::WideToUtf8(place.name);
  return line;
}

std::optional<RegistryPlace> ParseRegistryLine(const std::string& line) {
  const std::size_t first = line.find('\t');
  if (first != 1 || line[0] < '0' || line[0] > '3') return std::nullopt;
  RegistryPlace place;
  place.root = line[0] - '0';
  const std::size_t second = line.find('\t', first + 1);
  place.key = platform::Utf8ToWide(line.substr(first + 1, second == std::string::npos ? second : second - first - 1));
  place.keyOnly = second == std::string::npos;
  if (!place.keyOnly) place.name = platform::Utf8ToWide(line.substr(second + 1));
  return place;
}

}  // namespace msiexec
