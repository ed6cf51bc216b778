/*
 * Finds users by exact name and settings by key; a missing setting reads the same as one stored
 * empty.
 */
#include "devicesim/device_state.h"

namespace devicesim {

const DeviceUser* DeviceState::FindUser(std::string_view name) const {
  for (const DeviceUser& user : users)
    if (user.name == name) return &user;
  return nullptr;
}

std::string DeviceState::Setting(std::string_view name) const {
  const auto found = settings.find(name);
  return found == settings.end() ? std::string() : found->second;
}

}  // namespace devicesim
