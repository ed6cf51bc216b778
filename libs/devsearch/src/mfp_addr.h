#pragma once

// CMfpAddr: one device of the library's device array, laid out as tagFHAMFPADDRW.
#include <algorithm>
#include <string>
#include <string_view>

#include "tavfhawk/tavfhawk.h"

class CMfpAddr : public tagFHAMFPADDRW {
 public:
  CMfpAddr() : tagFHAMFPADDRW{} {}
  explicit CMfpAddr(const tagFHAMFPADDRW& record) : tagFHAMFPADDRW(record) {}

  // Copies `text` into a field, cut to fit, NUL-terminated.
  template <std::size_t N>
  static void SetText(WCHAR (&field)[N], std::u16string_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.data(), length, field);
    std::fill(field + length, field + N, u'\0');
  }
  // The field's text up to its NUL (or its end when it has none).
  template <std::size_t N>
  static std::u16string_view Text(const WCHAR (&field)[N]) {
    return std::u16string_view(field, std::find(field, field + N, u'\0') - field);
  }
};
static_assert(sizeof(CMfpAddr) == sizeof(tagFHAMFPADDRW));
