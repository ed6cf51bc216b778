#pragma once

// The channel between the Still Image stand-in and a device: a Unix stream socket whose path the
// device's registry key names ("Channel"). Every message is a frame of two 32-bit little-endian
// words and a payload:
//
//   to the device    operation, payload length, payload
//   from the device  HRESULT,   payload length, payload
//
// The device answers each frame with one frame, in order. The first frame of a connection is
// kStiOpen with the device's internal name (UTF-8); the device refuses anything else first. The
// lock is the device's: kStiLock waits there up to the given time for the lock and fails with
// STIERR_DEVICE_LOCKED; while one connection holds it, Escape, Write and Read of every other
// connection fail the same way, and a connection that ends drops its lock. A payload above
// kStiMaxPayload in either direction breaks the channel: the reader closes the connection.
#include <cstdint>

#include "platform/types.h"

namespace platform {

enum StiOperation : std::uint32_t {
  kStiOpen = 1,    // payload: the internal name
  kStiLock = 2,    // payload: 32-bit time-out in milliseconds
  kStiUnlock = 3,  // no payload
  kStiEscape = 4,  // payload: 32-bit escape function, 32-bit output size, input bytes; answer: output bytes
  kStiWrite = 5,   // payload: the bytes of a raw write
  kStiRead = 6,    // payload: 32-bit byte count; answer: at most that many bytes, those the device has ready
};

inline constexpr std::uint32_t kStiFrameHeaderBytes = 8;
inline constexpr std::uint32_t kStiMaxPayload = (16u << 20) + 64;

}  // namespace platform
