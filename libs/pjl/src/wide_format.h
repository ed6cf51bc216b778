#pragma once

// printf-style formatting of UTF-16 formats, as the Windows wide formatter does it: "%s" takes a
// UTF-16 string, "%S" a narrow one, "%c" a 16-bit character; numbers as in C.
#include <cstdarg>
#include <string>

namespace pjlkit {

std::u16string FormatWide(const char16_t* format, va_list args);

}  // namespace pjlkit
