// Text conversions between the ANSI code page, UTF-8 and UTF-16. Each stops at the input's
// terminator, writes at most the output's size and answers the units written with the
// terminator (0 when the output is too small or the input is not valid).
#include <cstring>
#include <string>

#include "export_guard.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

SUITE_EXPORT INT SJIStoUTF16(const char* in, WCHAR* out, INT characters) {
  return pjlkit::Guarded("SJIStoUTF16", 0, [&]() -> INT {
    if (in == nullptr) return 0;
    return MultiByteToWideChar(CP_ACP, 0, in, -1, out, characters);
  });
}

SUITE_EXPORT INT UTF16toSJIS(const WCHAR* in, char* out, INT bytes) {
  return pjlkit::Guarded("UTF16toSJIS", 0, [&]() -> INT {
    if (out != nullptr && bytes > 0) std::memset(out, 0, static_cast<std::size_t>(bytes));
    if (in == nullptr || in[0] == 0) return 0;
    return WideCharToMultiByte(CP_ACP, 0, in, -1, out, bytes, nullptr, nullptr);
  });
}

SUITE_EXPORT INT SJIStoUTF8(const char* in, char* out, INT bytes) {
  return pjlkit::Guarded("SJIStoUTF8", 0, [&]() -> INT {
    if (in == nullptr) return 0;
    const std::u16string wide = platform::AnsiToWide(in);
    return WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out, bytes, nullptr, nullptr);
  });
}

SUITE_EXPORT INT UTF16toUTF8(const WCHAR* in, char* out, INT bytes) {
  return pjlkit::Guarded("UTF16toUTF8", 0, [&]() -> INT {
    if (in == nullptr) return 0;
    return WideCharToMultiByte(CP_UTF8, 0, in, -1, out, bytes, nullptr, nullptr);
  });
}

SUITE_EXPORT INT UTF8toUTF16(const char* in, WCHAR* out, INT characters) {
  return pjlkit::Guarded("UTF8toUTF16", 0, [&]() -> INT {
    if (in == nullptr) return 0;
    return MultiByteToWideChar(CP_UTF8, 0, in, -1, out, characters);
  });
}
