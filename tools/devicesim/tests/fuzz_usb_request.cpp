// Raw writes to the USB channel: the HTTP-shaped request, then its body as the dispatcher reads
// it. A refusal always says why; an accepted body lies within the bytes written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devicesim/request_body.h"
#include "devicesim/usb_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto parsed = devicesim::ParseUsbRequest(input, error);
  if (!parsed) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (parsed->request.body.size() > size || parsed->request.path.empty() || parsed->request.path[0] != '/')
    std::abort();
  devicesim::ParseRequestBody(parsed->request.Header("Content-Type"), parsed->request.body, error);
  return 0;
}
