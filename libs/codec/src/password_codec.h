#pragma once

// The password scramble: a password of at most 32 ASCII characters, zero-filled to 32 bytes and
// XORed with a 32-byte key, written as 64 upper-case hexadecimal digits. The key is derived on
// every call from a key text: bytes 0-15 are the MD5 digest of the fixed word and the caller's
// text (date form) or of the fixed word, the caller's text and the fixed digits (string form);
// bytes 16-31 are the same bytes XORed with the form's mask.
#include <array>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "scramble_settings.h"

namespace qelcodec {

enum class ScrambleForm { Date, String };

using ScrambleKey = std::array<BYTE, 32>;

// 0 for a password the scramble accepts, QELCODEC_ERROR_PASSWORD_TOO_LONG above 32 units,
// QELCODEC_ERROR_PASSWORD_NOT_ASCII for the first unit of 0x80 or more.
int CheckPassword(std::string_view password);
int CheckPassword(std::u16string_view password);

// Raises qelcodec::InvalidPassword for a password that CheckPassword refuses.
void RequireValidPassword(std::string_view password);

ScrambleKey DeriveScrambleKey(const ScrambleSettings& settings, ScrambleForm form, std::string_view keyText);

// The 64 digits of a password; raises qelcodec::InvalidPassword for one CheckPassword refuses.
std::string ScramblePassword(std::string_view password, const ScrambleKey& key);

// The password of a scrambled text of 2 to 64 hexadecimal digits (either case, an even count);
// it ends at the first zero byte. Raises qelcodec::InvalidPassword for a text it cannot read or
// a result that is not a valid password.
std::string UnscramblePassword(std::string_view scrambled, const ScrambleKey& key);

}  // namespace qelcodec
