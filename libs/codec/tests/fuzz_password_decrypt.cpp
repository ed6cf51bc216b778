// The unscramble exports on any text and key: the first byte gives the key's length, the key
// follows, the rest is the scrambled text (and, read as UTF-16 units, the wide one). A password
// that comes back must scramble to a text that unscrambles to it again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tavcodec/tavcodec.h"

namespace {

using Narrow = decltype(&QelPasswordDecryptWithDateA);
using Wide = decltype(&QelPasswordDecryptWithDateW);

// Unscrambles, scrambles the result and unscrambles again. Both functions must belong to the same
// key form (date or string), or the round trip cannot match.
void CheckNarrow(Narrow decrypt, Narrow encrypt, const std::string& text, const std::string& key) {
  char* password = nullptr;
  DWORD length = 0;
  const int code = decrypt(text.data(), static_cast<DWORD>(text.size()), key.data(), static_cast<DWORD>(key.size()),
                           &password, &length);
  // The one accepted failure, and it must leave the pointer null and the length 0.
  if (code == QELCODEC_ERROR_INVALID_PASSWORD && password == nullptr && length == 0) return;
  // The order matters: the terminator is read only once the call has succeeded and the length is
  // known to be at most 32.
  if (code != QELCODEC_SUCCESS || length > 32 || password[length] != '\0') std::abort();

  char* scrambled = nullptr;
  DWORD scrambledLength = 0;
  // A password that decrypt hands over must be one that encrypt accepts. Its text has 64 digits
  // whatever the password's length.
  if (encrypt(password, length, key.data(), static_cast<DWORD>(key.size()), &scrambled, &scrambledLength) !=
          QELCODEC_SUCCESS ||
      scrambledLength != 64)
    std::abort();
  char* again = nullptr;
  DWORD againLength = 0;
  // The passwords are compared, not the scrambled texts: the fuzzed text may be shorter than 64
  // digits or use lower-case ones, so it need not equal the new text.
  if (decrypt(scrambled, scrambledLength, key.data(), static_cast<DWORD>(key.size()), &again, &againLength) !=
          QELCODEC_SUCCESS ||
      againLength != length || std::memcmp(again, password, length) != 0)
    std::abort();
  QelCodecFree(again);
  QelCodecFree(scrambled);
  QelCodecFree(password);
}

// Checks the result code, length and terminator of the wide form, without scrambling the password
// again.
void CheckWide(Wide decrypt, const std::u16string& text, const std::u16string& key) {
  WCHAR* password = nullptr;
  DWORD length = 0;
  const int code = decrypt(text.data(), static_cast<DWORD>(text.size()), key.data(), static_cast<DWORD>(key.size()),
                           &password, &length);
  if (code == QELCODEC_ERROR_INVALID_PASSWORD && password == nullptr && length == 0) return;
  if (code != QELCODEC_SUCCESS || length > 32 || password[length] != 0) std::abort();
  QelCodecFree(password);
}

std::u16string Units(const std::uint8_t* data, std::size_t size) {
  // An odd last byte is dropped: 5 bytes give 2 units. The bytes are copied because the input need
  // not be aligned for UTF-16 units.
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * sizeof(WCHAR));
  return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The key is cut to what is there: with a first byte of 200 and 11 bytes in all, the key takes
  // 10 and the text is empty. The check above keeps size - 1 from wrapping.
  const std::size_t keyLength = data[0] < size - 1 ? data[0] : size - 1;
  const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
  const std::string text(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);
  CheckNarrow(QelPasswordDecryptWithDateA, QelPasswordEncryptWithDateA, text, key);
  CheckNarrow(QelPasswordDecryptWithStringA, QelPasswordEncryptWithStringA, text, key);
  const std::u16string wideKey = Units(data + 1, keyLength);
  const std::u16string wideText = Units(data + 1 + keyLength, size - 1 - keyLength);
  CheckWide(QelPasswordDecryptWithDateW, wideText, wideKey);
  CheckWide(QelPasswordDecryptWithStringW, wideText, wideKey);
  return 0;
}
