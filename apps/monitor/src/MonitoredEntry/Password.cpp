/*
 * Turns password text into encrypted bytes and back through the codec library, and checks the
 * decrypted text. Both directions go through one helper that supplies the key, takes over the
 * returned block and turns result codes into exceptions.
 */
#include "MonitoredEntry/Password.h"

#include <algorithm>
#include <memory>
#include <new>

#include "System/ConfigSnapshot.h"
#include <boost/exception/error_info.hpp>
#include <boost/exception/info.hpp>

#include "bramble/exception.h"
#include "tavcodec/tavcodec.h"

namespace Watchpost::MonitoredEntry {
namespace {

using MD5Call = int (*)(const void*, DWORD, const void*, DWORD, BYTE**, DWORD*);

// The message of a cryptography failure.
using Message = boost::error_info<struct MessageTag, std::string>;

// One call of the codec: the block it hands over is freed whatever happens.
PasswordBytes Call(MD5Call call, const std::uint8_t* input, std::size_t length) {
  const std::string& key = ConfigSnapshot::StoredPasswordKey();
  BYTE* output = nullptr;
  DWORD outputLength = 0;
  const int result =
      call(input, static_cast<DWORD>(length), key.data(), static_cast<DWORD>(key.size()), &output, &outputLength);
  // Owns the block before the result is examined, so the throwing branches free it too; a null
  // block is not passed to the deleter.
  const std::unique_ptr<BYTE, void (*)(void*)> block(output, &QelCodecFree);
  switch (result) {
    case 0:
      // Success without a block counts as empty output.
      return block ? PasswordBytes(block.get(), block.get() + outputLength) : PasswordBytes();
    case QELCODEC_ERROR_ALLOCATE_FAILURE:
      throw std::bad_alloc();
    case QELCODEC_ERROR_MD5_CRYPT_FAILURE:
      BOOST_THROW_EXCEPTION(bramble::fatal_error() << Message("md5 crypt failure."));
    default:
      BOOST_THROW_EXCEPTION(bramble::fatal_error());
  }
}

}  // namespace

PasswordBytes PasswordCodec::Encrypt(const std::u16string& text) {
  PasswordBytes input;
  input.reserve(text.size() * 2);
  // Low byte first whatever the machine's byte order: U+20AC becomes AC 20.
  for (const char16_t unit : text) {
    input.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    input.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return Call(&QelMD5Encrypt, input.data(), input.size());
}

std::u16string PasswordCodec::Decrypt(const PasswordBytes& bytes) {
  // A default-made Password holds no bytes and reads as empty text without a codec call.
  if (bytes.empty()) return {};
  const PasswordBytes plain = Call(&QelMD5Decrypt, bytes.data(), bytes.size());
  // Halving drops an odd last byte: 5 bytes give 2 units.
  std::u16string text(plain.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(plain[2 * i] | (plain[2 * i + 1] << 8));
  return text;
}

// Empty text passes, and 28 characters is the longest accepted. Codec failures are thrown, not
// reported as false.
bool Password::IsValid() const {
  const std::u16string text = ToString();
  return text.size() < 29 && std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

}  // namespace Watchpost::MonitoredEntry
