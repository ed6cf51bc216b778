#pragma once

// The description of a template's fields that the upload sends to the device: each field's box
// on a 1728 x 2332 pixel page (origin top-left, y down), magnifications, alignment and keyword.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace leafwright {

struct FieldLayoutEntry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t horizontalMagnification = 1;
  std::int32_t verticalMagnification = 1;
  std::u16string alignment;
  std::u16string keyword;
  bool operator==(const FieldLayoutEntry&) const = default;
};

struct FieldLayout {
  std::int32_t coverPageId = 0;
  std::u16string templateName;
  std::vector<FieldLayoutEntry> recipient;  // kinds 14 to 25
  std::vector<FieldLayoutEntry> sender;     // kinds 2 to 13
  std::vector<FieldLayoutEntry> message;    // kinds 26 to 29
};

inline constexpr std::int32_t kLayoutPageWidth = 1728;
inline constexpr std::int32_t kLayoutPageHeight = 2332;

// The device's keyword of a field kind; empty for kinds without one (7, 13, 19, 25) and
// non-field kinds.
std::u16string_view FieldKeyword(std::int32_t kind);
// "CENTER" for 2, "RIGHT" for 3, "LEFT" otherwise.
std::u16string_view AlignmentKeyword(std::int32_t alignment);
// The template name of a path: its file name up to the first '.', or "Untitled" without a path.
std::u16string TemplateNameOfPath(std::string_view path);

}  // namespace leafwright
