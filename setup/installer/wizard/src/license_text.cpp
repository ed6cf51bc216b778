/*
 * Decodes the bytes of a license text, UTF-16 little-endian with an optional byte order mark, into
 * one string.
 */
#include "rollout_ui/license_text.h"

namespace rollout {
namespace {

constexpr std::size_t kBlockBytes = 4096;

}  // namespace

std::u16string LicenseTextFromBytes(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE") bytes.remove_prefix(2);
  std::u16string text;
  for (std::size_t at = 0; at < bytes.size(); at += kBlockBytes) {
    const std::string_view block = bytes.substr(at, kBlockBytes);
    for (std::size_t i = 0; i < block.size(); i += 2) {
      const auto low = static_cast<unsigned char>(block[i]);
      // A lone last byte gets a zero high half, so 0x41 becomes 'A'.
      const unsigned high = i + 1 < block.size() ? static_cast<unsigned char>(block[i + 1]) : 0u;
      const auto unit = static_cast<char16_t>(low | high << 8);
      // A zero unit ends its own 4096-byte block, not the whole text; reading resumes at the next
      // block.
      if (unit == 0) break;  // each block is appended as a terminated text
      text.push_back(unit);
    }
  }
  return text;
}

}  // namespace rollout
