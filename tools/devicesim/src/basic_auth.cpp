/*
 * Turns an Authorization header value into the name of a device user, or into nothing.
 * AcceptedUser takes off the scheme, has the rest decoded from Base64, parts it at a colon and
 * compares the password with the one in the device state. Each refusal looks the same to the
 * caller, whatever the cause.
 */
#include "basic_auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <vector>

#include "platform/ascii.h"

namespace devicesim {
namespace {

constexpr std::size_t kMaxCredentialText = 1024;

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > kMaxCredentialText) return std::nullopt;
  // Four characters carry three bytes: "YWI=" decodes to a length of 3, of which one is padding,
  // so the text returned is the two bytes "ab".
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int length =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  if (static_cast<std::size_t>(length) < padding) return std::nullopt;
  return std::string(out.begin(), out.begin() + (length - static_cast<int>(padding)));
}

// The sizes must be compared first, as CRYPTO_memcmp reads a.size() bytes from both. Its time does
// not depend on where the texts differ.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::optional<std::string> AcceptedUser(std::string_view authorization, const DeviceState& state) {
  authorization = platform::AsciiTrim(authorization);
  const auto blank = authorization.find(' ');
  if (blank == std::string_view::npos || !platform::AsciiEqualsNoCase(authorization.substr(0, blank), "basic"))
    return std::nullopt;
  const auto decoded = DecodeBase64(platform::AsciiTrim(authorization.substr(blank + 1)));
  if (!decoded) return std::nullopt;
  // The first colon ends the name, so a password may hold colons: "ann:a:b" is user "ann" with
  // password "a:b".
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string name = decoded->substr(0, colon);
  const DeviceUser* user = state.FindUser(name);
  if (!user || !SameText(user->password, std::string_view(*decoded).substr(colon + 1))) return std::nullopt;
  return name;
}

}  // namespace devicesim
