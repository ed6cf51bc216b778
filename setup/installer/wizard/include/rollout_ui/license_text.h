#pragma once

// A licence in UTF-16LE text as the licence page reads it: a byte-order mark skipped, then blocks
// of 4096 bytes, each block's text up to its first NUL (an odd last byte is a unit of its own).
#include <string>
#include <string_view>

namespace rollout {

std::u16string LicenseTextFromBytes(std::string_view bytes);

}  // namespace rollout
