#pragma once

// A device address as the numbers of its text: four parts (IPv4), six parts, or anything else.
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace rollout {

class CIPAddress {
 public:
  enum Kind { kFourParts = 0, kSixParts = 1, kOther = 2 };

  CIPAddress() = default;
  explicit CIPAddress(std::u16string_view text) { Parse(text); }
  virtual ~CIPAddress() = default;
  CIPAddress(const CIPAddress&) = default;
  CIPAddress& operator=(const CIPAddress&) = default;

  // The numbers between dots, blanks skipped; any other character leaves no parts. A part stops
  // growing once it is above 255, so a long run of digits never wraps into a valid number. An
  // empty text gives one part 0; a trailing dot a last part 0.
  void Parse(std::u16string_view text);
  void Assign(const CIPAddress& other) { *this = other; }
  // Four parts from the low bytes of the values.
  void Set(DWORD a, DWORD b, DWORD c, DWORD d);

  // "1.2.3.4"; empty without parts.
  std::u16string Format() const;
  // Four parts as one number, the first in the high byte; 0 for the other kinds.
  DWORD ToDword() const;
  // Four parts of at most 255, not all 0; or six parts.
  bool IsValid() const;

  const std::vector<DWORD>& Parts() const { return parts_; }
  Kind GetKind() const { return kind_; }

 private:
  std::vector<DWORD> parts_;
  Kind kind_ = kOther;
};

}  // namespace rollout
