#pragma once

// The typed identifier of an entry or of an event: one signed 32-bit value.
#include <compare>
#include <cstdint>

namespace Watchpost {

template <class T>
class BasicID {
 public:
  BasicID() = default;
  explicit BasicID(std::int32_t value) : value_(value) {}

  std::int32_t GetValue() const { return value_; }
  void SetValue(std::int32_t value) { value_ = value; }

  auto operator<=>(const BasicID&) const = default;

 private:
  std::int32_t value_ = 0;
};

using ID = BasicID<long>;

}  // namespace Watchpost
