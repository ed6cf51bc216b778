// The box password's stored forms: sealed by the per-user data protection, or the older masked
// decimal form, which is only read.
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "pagemill/settings.h"
#include "platform/data_protection.h"
#include "platform/text.h"

namespace pagemill {
namespace {

// The prefix marks the sealed form in the settings; because it contains letters, a sealed value
// can never pass AllDigits.
constexpr std::u16string_view kSealedPrefix = u"sealed:";
// Stored inside the sealed data as its description. FromSealed does not ask for it back, so it
// plays no part in reading.
constexpr char16_t kDescription[] = u"Pagemill box password";

bool AllDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Undoes an XOR with the mask: the digits 1000 with mask 0x00FF give 0x3E8 ^ 0x0FF = 0x317, so the
// password is "791". The result is always a decimal number without leading zeros.
std::u16string FromMasked(std::u16string_view digits, std::uint16_t mask) {
  std::uint32_t value = 0;
  for (char16_t c : digits) {
    value = value * 10 + static_cast<std::uint32_t>(c - u'0');
    // Testing after each digit also keeps the sum from overflowing: it never exceeds 65535 * 10 +
    // 9.
    if (value > 0xFFFF) return {};  // no 16-bit value: not a masked password
  }
  return platform::Utf8ToWide(std::to_string(value ^ mask));
}

std::u16string FromSealed(std::u16string_view base64) {
  const std::string text = platform::WideToUtf8(base64);
  // Base64 comes in groups of four characters, each giving three bytes, which the buffer size
  // below relies on. Text over 4096 characters reads as no password.
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) return {};
  std::vector<unsigned char> blob(text.size() / 4 * 3);
  const int decoded =
      EVP_DecodeBlock(blob.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (decoded < 0) return {};
  std::size_t size = static_cast<std::size_t>(decoded);
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;  // padding decodes as zeros
  DATA_BLOB in{static_cast<DWORD>(size), blob.data()};
  DATA_BLOB out{};
  // With prompts forbidden the call fails instead of opening a window, and the caller gets an
  // empty password.
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
  std::u16string password = platform::Utf8ToWide(std::string_view(reinterpret_cast<char*>(out.pbData), out.cbData));
  // Windows allocates the output buffer and leaves it to the caller to free; the password has been
  // copied out by now.
  LocalFree(out.pbData);
  return password;
}

}  // namespace

// Returns an empty string when sealing fails, which PasswordFromStored reads back as an empty
// password.
std::u16string StoredPassword(const std::u16string& password) {
  std::string plain = platform::WideToUtf8(password);
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, kDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
  // Every started group of three bytes takes four characters: 230 bytes give 4 * 77 = 308.
  // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
  std::string base64(4 * ((out.cbData + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), out.pbData, static_cast<int>(out.cbData));
  LocalFree(out.pbData);
  return std::u16string(kSealedPrefix) + platform::Utf8ToWide(base64);
}

std::u16string PasswordFromStored(const std::u16string& stored, std::uint16_t mask) {
  if (AllDigits(stored)) return FromMasked(stored, mask);
  if (stored.starts_with(kSealedPrefix)) return FromSealed(std::u16string_view(stored).substr(kSealedPrefix.size()));
  return {};
}

}  // namespace pagemill
