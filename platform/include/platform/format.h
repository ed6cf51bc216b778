#pragma once

// printf-style formatting into a std::string, for log lines and protocol texts built with the
// format strings the suite's modules share.
#include <cstdarg>
#include <string>

#include "platform/export.h"

namespace platform {

PLATFORM_API std::string FormatV(const char* format, va_list args);
PLATFORM_API std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
