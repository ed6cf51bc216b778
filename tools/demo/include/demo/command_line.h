#pragma once

// What the demo's programs share in reading their command lines.
#include <cstdio>
#include <cstdlib>

namespace demo {

// A decimal number within [low, high]; false for anything else.
inline bool ReadNumber(const char* text, double low, double high, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value >= low && value <= high;
}

// A whole number within [low, high]; false for anything else.
inline bool ReadWholeNumber(const char* text, long low, long high, long& value) {
  double number = 0;
  if (!ReadNumber(text, static_cast<double>(low), static_cast<double>(high), number)) return false;
  value = static_cast<long>(number);
  return value == number;
}

// Shows how to call a program on standard error; the exit status of wrong usage.
inline int Usage(const char* help) {
  std::fputs(help, stderr);
  return 2;
}

}  // namespace demo
