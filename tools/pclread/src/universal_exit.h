#pragma once

// The universal exit: it leaves whatever language a device is in and returns to PJL.
#include <string_view>

namespace pclread {

inline constexpr std::string_view kUniversalExit = "\x1B%-12345X";

}  // namespace pclread
