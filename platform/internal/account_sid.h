#pragma once

// How the platform names accounts. Private to the platform layer.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A user's SID is this prefix and the uid.
inline constexpr std::string_view kUserSidPrefix = "S-1-5-21-0-0-0-";
std::string UserSid(std::uint32_t uid);

// The environment variable by which a launcher asks that its child run as the local system
// account; its one accepted value is kLocalSystemSid.
inline constexpr char kAccountVariable[] = "PLATFORM_ACCOUNT";

}  // namespace platform
