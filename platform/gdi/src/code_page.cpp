// The engine's code page services on the platform's ANSI code page.
#include <algorithm>
#include <string>

#include "platform/text.h"
#include "platformgdi/ddi.h"

// Either pointer may be null when the caller does not want that value.
SUITE_EXPORT void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage) {
  const UINT ansi = platform::GetAnsiCodePage();
  if (AnsiCodePage != nullptr) *AnsiCodePage = static_cast<USHORT>(ansi);
  // Japanese code page 932 serves as both the ANSI and the OEM page; with any other ANSI page the
  // OEM page is reported as 437.
  if (OemCodePage != nullptr) *OemCodePage = static_cast<USHORT>(ansi == 932 ? 932 : 437);
}

// Converts as much as fits and reports the bytes written, without adding a terminator. A null
// source gives zero bytes, and so does a null destination, so this call cannot be used to measure
// the length.
SUITE_EXPORT void EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                         ULONG* BytesInUnicodeString, char* MultiByteString,
                                         ULONG BytesInMultiByteString) {
  std::u16string wide;
  if (MultiByteString != nullptr) wide = platform::AnsiToWide({MultiByteString, BytesInMultiByteString});
  // The limit is in bytes but the copy is in 16-bit units, so a limit of 7 bytes allows 3 units.
  const std::size_t units = std::min<std::size_t>(wide.size(), MaxBytesInUnicodeString / sizeof(WCHAR));
  if (UnicodeString != nullptr) std::copy_n(wide.data(), UnicodeString == nullptr ? 0 : units, UnicodeString);
  if (BytesInUnicodeString != nullptr)
    *BytesInUnicodeString = static_cast<ULONG>((UnicodeString != nullptr ? units : 0) * sizeof(WCHAR));
}

// The reverse of EngMultiByteToUnicodeN, with the same handling of null pointers and again no
// terminator.
SUITE_EXPORT void EngUnicodeToMultiByteN(char* MultiByteString, ULONG MaxBytesInMultiByteString,
                                         ULONG* BytesInMultiByteString, LPWSTR UnicodeString,
                                         ULONG BytesInUnicodeString) {
  std::string narrow;
  if (UnicodeString != nullptr) narrow = platform::WideToAnsi({UnicodeString, BytesInUnicodeString / sizeof(WCHAR)});
  // A double-byte character that does not fit whole is left out.
  std::size_t n = std::min<std::size_t>(narrow.size(), MultiByteString != nullptr ? MaxBytesInMultiByteString : 0);
  // Only a cut string can end in half a character, so the check is skipped when everything fits.
  if (n < narrow.size() && n > 0) {
    const std::u16string back = platform::AnsiToWide(narrow.substr(0, n));
    // Decoding the cut bytes shows a broken tail as U+FFFD. For two double-byte characters and a
    // limit of 3, dropping that tail and encoding the rest again gives a length of 2.
    if (!back.empty() && back.back() == u'\xFFFD') n = platform::WideToAnsi(back.substr(0, back.size() - 1)).size();
  }
  if (MultiByteString != nullptr) std::copy_n(narrow.data(), n, MultiByteString);
  if (BytesInMultiByteString != nullptr) *BytesInMultiByteString = static_cast<ULONG>(n);
}

// Takes its wide length in bytes, not characters, and answers -1 on failure.
SUITE_EXPORT INT EngWideCharToMultiByte(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                        LPSTR MultiByteString, INT BytesInMultiByteString) {
  if (WideCharString == nullptr || BytesInWideCharString < 0 || BytesInMultiByteString < 0) return -1;
  const int written = platform::WideCharToMultiByte(CodePage, 0, WideCharString, BytesInWideCharString / 2,
                                                    MultiByteString, BytesInMultiByteString, nullptr, nullptr);
  // Zero is a proper answer only when the input holds no whole character; otherwise nothing
  // written means failure.
  return written > 0 || BytesInWideCharString < 2 ? written : -1;
}

SUITE_EXPORT INT EngMultiByteToWideChar(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                        LPSTR MultiByteString, INT BytesInMultiByteString) {
  if (MultiByteString == nullptr || BytesInWideCharString < 0 || BytesInMultiByteString < 0) return -1;
  const int written = platform::MultiByteToWideChar(CodePage, 0, MultiByteString, BytesInMultiByteString,
                                                    WideCharString, BytesInWideCharString / 2);
  // The converter counts 16-bit units, while callers expect bytes. Empty input answers 0 rather
  // than -1.
  return written > 0 || BytesInMultiByteString == 0 ? written * 2 : -1;
}
