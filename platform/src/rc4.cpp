/*
 * Implements the RC4 stream cipher: the constructor shuffles the 256-byte state by the key, and
 * Apply XORs the keystream into the data in place, so the same operation encrypts and decrypts.
 */
#include "platform/rc4.h"

#include <utility>

namespace platform {

RC4::RC4(const BYTE* key, std::size_t length) {
  for (unsigned n = 0; n < 256; ++n) state_[n] = static_cast<BYTE>(n);
  BYTE j = 0;
  for (unsigned n = 0; n < 256; ++n) {
    // The key repeats over the 256 steps, so its length must be at least 1.
    j = static_cast<BYTE>(j + state_[n] + key[n % length]);
    std::swap(state_[n], state_[j]);
  }
}

void RC4::Apply(BYTE* data, std::size_t length) {
  BYTE i = i_, j = j_;
  for (std::size_t n = 0; n < length; ++n) {
    i = static_cast<BYTE>(i + 1);
    j = static_cast<BYTE>(j + state_[i]);
    std::swap(state_[i], state_[j]);
    data[n] ^= state_[static_cast<BYTE>(state_[i] + state_[j])];
  }
  // Saved so that the next call goes on in the keystream: 3 bytes and then 5 give the same result
  // as 8 at once.
  i_ = i;
  j_ = j;
}

}  // namespace platform
