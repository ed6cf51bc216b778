#pragma once

// The Still Image side of a device channel: one connection, one frame out and its answer back at
// a time, every wait bounded by a deadline.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sti.h"

namespace platform {

class StiChannelClient {
 public:
  StiChannelClient() = default;
  ~StiChannelClient();
  StiChannelClient(const StiChannelClient&) = delete;
  StiChannelClient& operator=(const StiChannelClient&) = delete;

  // Connects to the socket at `path`: S_OK or the failure.
  HRESULT Connect(const std::string& path);

  // Sends one frame and reads its answer within `timeout`: the device's HRESULT with its payload
  // in `answer`, or STIERR_DEVICE_NOTREADY (the channel is closed) when the exchange fails or the
  // answer is malformed. An answer payload above `maxAnswer` breaks the channel.
  HRESULT Call(std::uint32_t operation, std::string_view payload, std::chrono::milliseconds timeout,
               std::uint32_t maxAnswer, std::string& answer);

 private:
  HRESULT Broken();
  int socket_ = -1;
};

}  // namespace platform
