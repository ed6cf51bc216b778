/*
 * Formats printf-style arguments into a string of exactly the needed length by measuring first and
 * then writing.
 */
#include "platform/format.h"

#include <cstdio>

namespace platform {

std::string FormatV(const char* format, va_list args) {
  // Measuring uses up an argument list, so it runs on a copy and leaves args for the second pass.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

}  // namespace platform
