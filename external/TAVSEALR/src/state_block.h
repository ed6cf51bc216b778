#pragma once

// The caller's state blocks hold a tag and a pointer to the coder that works for them.
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/types.h"

namespace tavsealr {

inline constexpr std::uint32_t kLiveTag = 0x52534C53;  // "SLSR"

struct StateHeader {
  std::uint32_t tag;
  std::uint32_t reserved;
  void* object;
};

template <class T>
T* ObjectIn(void* state) {
  if (state == nullptr) return nullptr;
  StateHeader header;
  std::memcpy(&header, state, sizeof header);
  return header.tag == kLiveTag ? static_cast<T*>(header.object) : nullptr;
}

template <class T>
void Store(void* state, std::unique_ptr<T> object) {
  const StateHeader header{kLiveTag, 0, object.release()};
  std::memcpy(state, &header, sizeof header);
}

// Takes the object out of the block and marks it free.
template <class T>
std::unique_ptr<T> Take(void* state) {
  std::unique_ptr<T> object(ObjectIn<T>(state));
  if (state != nullptr) {
    const StateHeader freed{0, 0, nullptr};
    std::memcpy(state, &freed, sizeof freed);
  }
  return object;
}

// The export guard's mapping for the calls on a coder's state: what escapes frees the state, and
// the call answers FALSE.
template <class T>
auto FreeStateOnFailure(void* state) noexcept {
  return [state]() noexcept {
    Take<T>(state);
    return FALSE;
  };
}

}  // namespace tavsealr
