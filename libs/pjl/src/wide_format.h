#pragma once

// Counting what a printf-style UTF-16 format yields, as the Windows wide formatter writes it:
// "%s" takes a UTF-16 string, "%S" (and "%hs") a narrow one in the ANSI code page, "%c" a 16-bit
// character; numbers as in C, where "l" is 32 bits wide and "ll" and "I64" 64.
#include <cstdarg>

namespace pjlkit {

// The number of UTF-16 characters; -1 when it, or a width or precision, is beyond INT's range.
// Nothing is formatted at its full width, so any width costs the same.
long long CountWide(const char16_t* format, va_list args);

}  // namespace pjlkit
