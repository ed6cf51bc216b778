#pragma once

// tavcodec: the codec library. Base64, URL and XML escaping, conversions between UTF-16, UTF-8
// and the ANSI code page, the password scramble keyed by a date or a text, and RC4 keyed through
// MD5.
//
// Output convention of every export but QelIsValidPasswordA/W and QelCodecFree:
//   int f(input, input length, [key, key length,] &output, &output length)
// Lengths are 32-bit: bytes for 8-bit data, UTF-16 units for UTF-16 data, never counting a
// terminator; inputs need none. The output length is set to 0 on entry (QelMD5Encrypt and
// QelMD5Decrypt set it on success only); the output pointer is written only when a block is
// handed over. The block lies on this library's heap and is freed with QelCodecFree. Text
// outputs carry one terminator unit that the length does not count; QelBase64Encode and the
// MD5 pair give none. The text codecs hand over no block for an empty input.
#include <cstdint>

#include "platform/export.h"
#include "platform/types.h"

// Result codes.
inline constexpr int QELCODEC_SUCCESS = 0;
inline constexpr int QELCODEC_ERROR_ALLOCATE_FAILURE = 1;
inline constexpr int QELCODEC_ERROR_INVALID_PASSWORD = 30;
inline constexpr int QELCODEC_ERROR_PASSWORD_TOO_LONG = 31;
inline constexpr int QELCODEC_ERROR_PASSWORD_NOT_ASCII = 32;
inline constexpr int QELCODEC_ERROR_MD5_CRYPT_FAILURE = 100;
inline constexpr int QELCODEC_ERROR = 999;

// Longest password the scramble accepts, and the length of its scrambled text.
inline constexpr DWORD QELCODEC_MAX_PASSWORD_LENGTH = 32;
inline constexpr DWORD QELCODEC_SCRAMBLED_LENGTH = 64;

// Password scramble keyed by a date text (the request's date key) or by a caller's text.
SUITE_EXPORT int QelPasswordEncryptWithDateA(const char* password, DWORD passwordLength, const char* dateText,
                                             DWORD dateLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelPasswordEncryptWithDateW(const WCHAR* password, DWORD passwordLength, const WCHAR* dateText,
                                             DWORD dateLength, WCHAR** output, DWORD* outputLength);
SUITE_EXPORT int QelPasswordEncryptWithStringA(const char* password, DWORD passwordLength, const char* keyText,
                                               DWORD keyLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelPasswordEncryptWithStringW(const WCHAR* password, DWORD passwordLength, const WCHAR* keyText,
                                               DWORD keyLength, WCHAR** output, DWORD* outputLength);
SUITE_EXPORT int QelPasswordDecryptWithDateA(const char* scrambled, DWORD scrambledLength, const char* dateText,
                                             DWORD dateLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelPasswordDecryptWithDateW(const WCHAR* scrambled, DWORD scrambledLength, const WCHAR* dateText,
                                             DWORD dateLength, WCHAR** output, DWORD* outputLength);
SUITE_EXPORT int QelPasswordDecryptWithStringA(const char* scrambled, DWORD scrambledLength, const char* keyText,
                                               DWORD keyLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelPasswordDecryptWithStringW(const WCHAR* scrambled, DWORD scrambledLength, const WCHAR* keyText,
                                               DWORD keyLength, WCHAR** output, DWORD* outputLength);

// 0 when the password can be scrambled, 31 when longer than 32 units, 32 when a unit is not
// 7-bit ASCII.
SUITE_EXPORT int QelIsValidPasswordA(const char* password, DWORD length);
SUITE_EXPORT int QelIsValidPasswordW(const WCHAR* password, DWORD length);

// Code page conversions; "MBCS" is the process-wide ANSI code page.
SUITE_EXPORT int QelWCSToMBCS(const WCHAR* input, DWORD inputLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelWCSToUTF8(const WCHAR* input, DWORD inputLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelMBCSToWCS(const char* input, DWORD inputLength, WCHAR** output, DWORD* outputLength);
SUITE_EXPORT int QelUTF8ToWCS(const char* input, DWORD inputLength, WCHAR** output, DWORD* outputLength);
SUITE_EXPORT int QelMBCSToUTF8(const char* input, DWORD inputLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelUTF8ToMBCS(const char* input, DWORD inputLength, char** output, DWORD* outputLength);

// Escaping.
SUITE_EXPORT int QelBase64Encode(const void* input, DWORD inputLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelURLEncode(const void* input, DWORD inputLength, char** output, DWORD* outputLength);
SUITE_EXPORT int QelXMLEncode(const void* input, DWORD inputLength, char** output, DWORD* outputLength);
// The output may hold zero bytes; it is followed by one more that the length does not count.
SUITE_EXPORT int QelXMLDecode(const char* input, DWORD inputLength, char** output, DWORD* outputLength);

// RC4 under a key derived from the MD5 digest of the key bytes; the output is as long as the
// input (an empty input gives an empty block, still to be freed).
SUITE_EXPORT int QelMD5Encrypt(const void* input, DWORD inputLength, const void* key, DWORD keyLength, BYTE** output,
                               DWORD* outputLength);
SUITE_EXPORT int QelMD5Decrypt(const void* input, DWORD inputLength, const void* key, DWORD keyLength, BYTE** output,
                               DWORD* outputLength);

// Frees a block handed over by any export of this library; null is accepted.
SUITE_EXPORT void QelCodecFree(void* block);

// The type of every export, for callers that bind the library by name (platform::Library).
using PFN_QelPasswordEncryptWithDateA = decltype(&QelPasswordEncryptWithDateA);
using PFN_QelPasswordEncryptWithDateW = decltype(&QelPasswordEncryptWithDateW);
using PFN_QelPasswordEncryptWithStringA = decltype(&QelPasswordEncryptWithStringA);
using PFN_QelPasswordEncryptWithStringW = decltype(&QelPasswordEncryptWithStringW);
using PFN_QelPasswordDecryptWithDateA = decltype(&QelPasswordDecryptWithDateA);
using PFN_QelPasswordDecryptWithDateW = decltype(&QelPasswordDecryptWithDateW);
using PFN_QelPasswordDecryptWithStringA = decltype(&QelPasswordDecryptWithStringA);
using PFN_QelPasswordDecryptWithStringW = decltype(&QelPasswordDecryptWithStringW);
using PFN_QelIsValidPasswordA = decltype(&QelIsValidPasswordA);
using PFN_QelIsValidPasswordW = decltype(&QelIsValidPasswordW);
using PFN_QelWCSToMBCS = decltype(&QelWCSToMBCS);
using PFN_QelWCSToUTF8 = decltype(&QelWCSToUTF8);
using PFN_QelMBCSToWCS = decltype(&QelMBCSToWCS);
using PFN_QelUTF8ToWCS = decltype(&QelUTF8ToWCS);
using PFN_QelMBCSToUTF8 = decltype(&QelMBCSToUTF8);
using PFN_QelUTF8ToMBCS = decltype(&QelUTF8ToMBCS);
using PFN_QelBase64Encode = decltype(&QelBase64Encode);
using PFN_QelURLEncode = decltype(&QelURLEncode);
using PFN_QelXMLEncode = decltype(&QelXMLEncode);
using PFN_QelXMLDecode = decltype(&QelXMLDecode);
using PFN_QelMD5Encrypt = decltype(&QelMD5Encrypt);
using PFN_QelMD5Decrypt = decltype(&QelMD5Decrypt);
using PFN_QelCodecFree = decltype(&QelCodecFree);

// The ordinal of every export. Callers that import by ordinal link the name of the same row.
struct QelCodecOrdinal {
  unsigned ordinal;
  const char* name;
};

inline constexpr QelCodecOrdinal kQelCodecOrdinals[] = {
    {1, "QelPasswordEncryptWithDateA"},
    {2, "QelPasswordEncryptWithDateW"},
    {3, "QelPasswordEncryptWithStringA"},
    {4, "QelPasswordEncryptWithStringW"},
    {5, "QelPasswordDecryptWithDateA"},
    {6, "QelPasswordDecryptWithDateW"},
    {7, "QelPasswordDecryptWithStringA"},
    {8, "QelPasswordDecryptWithStringW"},
    {15, "QelIsValidPasswordA"},
    {16, "QelIsValidPasswordW"},
    {20, "QelWCSToMBCS"},
    {21, "QelWCSToUTF8"},
    {22, "QelMBCSToWCS"},
    {23, "QelUTF8ToWCS"},
    {24, "QelMBCSToUTF8"},
    {25, "QelUTF8ToMBCS"},
    {40, "QelBase64Encode"},
    {42, "QelURLEncode"},
    {44, "QelXMLEncode"},
    {45, "QelXMLDecode"},
    {60, "QelMD5Encrypt"},
    {61, "QelMD5Decrypt"},
    {100, "QelCodecFree"},
};

// The export name of an ordinal, or nullptr for an ordinal that is not assigned.
constexpr const char* QelCodecExportName(unsigned ordinal) {
  for (const auto& row : kQelCodecOrdinals)
    if (row.ordinal == ordinal) return row.name;
  return nullptr;
}
