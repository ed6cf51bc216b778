/*
 * Reads, writes and checks addresses held as a list of numeric parts, whose count decides the
 * kind.
 */
#include "rollout/ip_address.h"

#include <algorithm>

#include "platform/text.h"

namespace rollout {
namespace {

constexpr DWORD kMaxPart = 255;

}  // namespace

void CIPAddress::Parse(std::u16string_view text) {
  parts_.clear();
  DWORD value = 0;
  bool refused = false;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      // A part stops growing once it passes 255, so it cannot overflow yet stays invalid: 2561 is
      // held as 256.
      if (value <= kMaxPart) value = value * 10 + (c - u'0');
    } else if (c == u'.') {
      parts_.push_back(value);
      value = 0;
    } else if (c != u' ') {
      refused = true;
      break;
    }
  }
  // A foreign character discards all parts; otherwise the last part, which no dot follows, is
  // added here.
  if (refused)
    parts_.clear();
  else
    parts_.push_back(value);
  kind_ = parts_.size() == 4 ? kFourParts : parts_.size() == 6 ? kSixParts : kOther;
}

void CIPAddress::Set(DWORD a, DWORD b, DWORD c, DWORD d) {
  parts_ = {a & 0xFF, b & 0xFF, c & 0xFF, d & 0xFF};
  kind_ = kFourParts;
}

std::u16string CIPAddress::Format() const {
  std::string text;
  for (std::size_t index = 0; index < parts_.size(); ++index) {
    if (index > 0) text += '.';
    text += std::to_string(static_cast<int>(parts_[index]));
  }
  return platform::Utf8ToWide(text);
}

DWORD CIPAddress::ToDword() const {
  if (kind_ != kFourParts) return 0;
  return (parts_[0] & 0xFF) << 24 | (parts_[1] & 0xFF) << 16 | (parts_[2] & 0xFF) << 8 | (parts_[3] & 0xFF);
}

bool CIPAddress::IsValid() const {
  if (kind_ == kSixParts) return true;
  if (kind_ != kFourParts) return false;
  return std::all_of(parts_.begin(), parts_.end(), [](DWORD part) { return part <= kMaxPart; }) &&
         std::any_of(parts_.begin(), parts_.end(), [](DWORD part) { return part != 0; });
}

}  // namespace rollout
