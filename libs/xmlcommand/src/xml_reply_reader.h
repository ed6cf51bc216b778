#pragma once

// Reads a device's XML reply into a command's tree. The reader is lenient where devices are
// (attributes kept raw, end tags matched without regard to case, comments and declarations
// skipped) and strict where bytes would be lost or misread: NUL bytes, malformed tags, invalid
// entity references, invalid UTF-8, unclosed elements. Size, depth and element count are bounded.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CQelCmd;

namespace xwire {

struct ReplyLimits {
  std::size_t maxBytes = 16u << 20;
  std::size_t maxDepth = 256;
  std::size_t maxElements = 1u << 18;
};

// Clears the command's tree and error and parses `bytes` into it. On failure the command's error
// is 160, the reason is logged, and the elements read before the failure stay.
bool ReadXmlReply(CQelCmd& command, std::string_view bytes, const ReplyLimits& limits = {});

// `text` with every entity and character reference replaced by its character in UTF-8; nothing
// when an "&" starts no complete reference XML knows (or one to 0, a surrogate or past U+10FFFF).
std::optional<std::string> DecodeReferences(std::string_view text);
// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace xwire
