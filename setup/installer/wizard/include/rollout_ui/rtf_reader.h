#pragma once

// A bounded reader of the RTF the licence texts are written in: groups, paragraphs and line
// breaks, bold, italic and underline, \uN with its fallback skipped, \'hh in the document's code
// page, and the destinations that carry no body text (font and colour tables, pictures, headers
// ...) skipped. Anything else is read as plain text or ignored; malformed input is refused with a
// reason.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rollout {

struct RtfRun {
  std::u16string text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

struct RtfParagraph {
  std::vector<RtfRun> runs;
};

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;
};

struct RtfReadResult {
  bool ok = false;
  std::string error;  // why the input was refused
  RtfDocument document;
};

inline constexpr std::size_t kMaxRtfBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxRtfDepth = 128;

RtfReadResult ReadRtf(std::string_view bytes);

}  // namespace rollout
