/*
 * Validates passwords and converts them to and from a hexadecimal text by XOR with a 32-byte key.
 * The key comes from DeriveScrambleKey, and both directions need one made from the same settings,
 * form and key text. The same password check runs before scrambling and again on the unscrambled
 * result.
 */
#include "password_codec.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "exceptions.h"
#include "md5.h"
#include "tavcodec/tavcodec.h"

namespace qelcodec {

namespace {

constexpr char kModule[] = "PasswordCodec";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Length is tested first, so a password that is both too long and not ASCII reports the length.
// The cast to unsigned matters where char is signed: 0x80 and above would be negative and pass the
// comparison.
template <class Unit>
int CheckUnits(std::basic_string_view<Unit> password) {
  if (password.size() > QELCODEC_MAX_PASSWORD_LENGTH) return QELCODEC_ERROR_PASSWORD_TOO_LONG;
  for (Unit unit : password)
    if (static_cast<std::make_unsigned_t<Unit>>(unit) >= 0x80) return QELCODEC_ERROR_PASSWORD_NOT_ASCII;
  return QELCODEC_SUCCESS;
}

std::optional<unsigned> HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

}  // namespace

int CheckPassword(std::string_view password) { return CheckUnits(password); }
int CheckPassword(std::u16string_view password) { return CheckUnits(password); }

void RequireValidPassword(std::string_view password) {
  if (CheckPassword(password) != QELCODEC_SUCCESS) QELCODEC_THROW(InvalidPassword, kModule);
}

ScrambleKey DeriveScrambleKey(const ScrambleSettings& settings, ScrambleForm form, std::string_view keyText) {
  std::string hashed = settings.word;
  hashed.append(keyText);
  // Appended last, so the order of the hashed bytes is word, key text, digits; another order gives
  // another key.
  if (form == ScrambleForm::String) hashed.append(settings.digits);
  const MD5Digest digest = ComputeMD5(hashed.data(), hashed.size(), kModule);
  const BYTE mask = form == ScrambleForm::Date ? settings.dateMask : settings.stringMask;
  ScrambleKey key{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    key[i] = digest[i];
    // With a digest byte of 0x5A and a mask of 0x0F, the upper half gets 0x55.
    key[i + digest.size()] = static_cast<BYTE>(digest[i] ^ mask);
  }
  return key;
}

std::string ScramblePassword(std::string_view password, const ScrambleKey& key) {
  RequireValidPassword(password);
  std::string text(2 * key.size(), '0');
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Positions past the end count as zero, so they show the key byte itself and the text has 64
    // digits for any password length. A plain 'A' (0x41) with key byte 0x0F gives 0x4E, written
    // "4E".
    const BYTE plain = i < password.size() ? static_cast<BYTE>(password[i]) : 0;
    const BYTE scrambled = static_cast<BYTE>(plain ^ key[i]);
    text[2 * i] = kHexDigits[scrambled >> 4];
    text[2 * i + 1] = kHexDigits[scrambled & 0xF];
  }
  return text;
}

std::string UnscramblePassword(std::string_view scrambled, const ScrambleKey& key) {
  // The upper bound also keeps key[i] in range in the loop below.
  if (scrambled.size() < 2 || scrambled.size() % 2 != 0 || scrambled.size() > 2 * key.size())
    QELCODEC_THROW(InvalidPassword, kModule);
  std::string password;
  for (std::size_t i = 0; i < scrambled.size() / 2; ++i) {
    const auto high = HexValue(scrambled[2 * i]);
    const auto low = HexValue(scrambled[2 * i + 1]);
    if (!high || !low) QELCODEC_THROW(InvalidPassword, kModule);
    password.push_back(static_cast<char>(((*high << 4) | *low) ^ key[i]));
  }
  // Drops the zero padding. A 32-character password has none, so find returns npos and min keeps
  // the full size.
  password.resize(std::min(password.size(), password.find('\0')));
  // A wrong key can yield bytes of 0x80 or more, which are refused here.
  RequireValidPassword(password);
  return password;
}

}  // namespace qelcodec
