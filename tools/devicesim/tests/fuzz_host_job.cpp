// The host-rendered job reader and page decoder on any bytes: a malformed job must end in
// HostJobError or PageDecodeError, within small limits, never in a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devicesim/received_host_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  devicesim::HostJobOptions options;
  options.job.maxJobBytes = 1u << 20;
  options.job.maxLineBytes = 4096;
  options.page.maxPageBytes = 256u << 10;
  options.page.maxPages = 16;
  const devicesim::DeviceState state;  // no users: the digest is never computed
  try {
    devicesim::DecodeHostJob(std::string_view(reinterpret_cast<const char*>(data), size), state, options);
  } catch (const devicesim::HostJobError&) {
  } catch (const devicesim::PageDecodeError&) {
  }
  return 0;
}
