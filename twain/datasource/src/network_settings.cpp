/*
 * Supplies the device's address and HTTP port. Both are looked up first in the user's registry,
 * under a key completed with the product's name from the module settings, and then in the device
 * remembered by the search library. An address found that way is saved to the registry for the
 * next call; a port is not.
 */
#include "twain_datasource/network_settings.h"

#include <optional>

#include "platform/registry_key.h"
#include "platform/text.h"
#include "tavfhawk/tavfhawk.h"
#include "twain_datasource/module_settings.h"

namespace tavds {
namespace {

constexpr std::string_view kCommonKey = "SOFTWARE\\Tervane\\%s\\Common";
constexpr LPCWSTR kAddressValue = u"Server Address";
constexpr LPCWSTR kPortValue = u"HTTPPort";
constexpr std::size_t kAddressLimit = 260;

// The device the search library remembers, asked without a dialog.
std::optional<tagFHAMFPADDRA> StoredDevice() {
  tagFHAMFPADDRA device{};
  if (!FHAGetSelectedMFPAddrA(nullptr, &device, 1, nullptr, nullptr)) return std::nullopt;
  // The address is used as a C string below, so its end is forced.
  device.IPv4[sizeof device.IPv4 - 1] = '\0';
  return device;
}

// 0 and 70000, for example, both become the default port.
DWORD ValidPort(DWORD port) { return port >= 1 && port <= 65535 ? port : kDefaultHttpPort; }

}  // namespace

std::string GetServerAddress() {
  const auto path = ProductRegistryPath(kCommonKey);
  if (!path) return {};
  std::u16string stored;
  platform::RegistryKey key;
  if (key.Open(HKEY_CURRENT_USER, *path) == ERROR_SUCCESS) key.ReadString(kAddressValue, stored);
  std::string address = platform::WideToAnsi(stored);
  // Keeps at most 259 characters, leaving room for a terminator within the limit.
  if (address.size() >= kAddressLimit) address.resize(kAddressLimit - 1);
  if (!address.empty()) return address;
  const auto device = StoredDevice();
  if (!device || device->IPv4[0] == '\0') return {};
  address = device->IPv4;
  SetServerAddress(address);
  return address;
}

DWORD GetHttpPort() {
  // 0 stands for "nothing stored" and leads to the device's port; if that is 0 too, ValidPort
  // supplies the default.
  DWORD port = 0;
  if (const auto path = ProductRegistryPath(kCommonKey)) {
    platform::RegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, *path) == ERROR_SUCCESS) key.ReadDword(kPortValue, port);
  }
  if (port == 0) {
    if (const auto device = StoredDevice()) port = device->HTTP;
  }
  return ValidPort(port);
}

// A port out of range is stored as the default. Failure to open the key is silent.
void SetHttpPort(DWORD port) {
  const auto path = ProductRegistryPath(kCommonKey);
  platform::RegistryKey key;
  if (path && key.Create(HKEY_CURRENT_USER, *path, KEY_WRITE) == ERROR_SUCCESS)
    key.WriteDword(kPortValue, ValidPort(port));
}

void SetServerAddress(const std::string& address) {
  const auto path = ProductRegistryPath(kCommonKey);
  platform::RegistryKey key;
  if (path && key.Create(HKEY_CURRENT_USER, *path, KEY_WRITE) == ERROR_SUCCESS)
    key.WriteString(kAddressValue, platform::AnsiToWide(address));
}

}  // namespace tavds
