#pragma once

// The HTTP-shaped request a host writes to the device's USB channel:
//
//   POST /ScanBox.cgi USB CR LF
//   Content-Length: n CR LF
//   CR LF
//   n bytes of body
//
// Lines of the Universal Exit Language ("ESC%12345X") before the request line and after the body
// are tolerated. The body carries no Content-Type: a body whose first line is "--boundary" is a
// multipart form with that boundary, any other body a plain XML document; the request gets the
// matching Content-Type header so it is dispatched as an HTTP request would be.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/exchange.h"

namespace devicesim {

struct UsbRequestLimits {
  std::size_t maxHeaderLines = 64;
  std::size_t maxLineBytes = 4096;
  std::size_t maxBodyBytes = 16u << 20;
};

struct UsbRequest {
  std::string requestLine;
  std::vector<std::string> headerLines;  // as they came, without their line ends
  Request request;                       // scheme "usb"
};

// The request in `bytes`, or nothing with `error` saying why.
std::optional<UsbRequest> ParseUsbRequest(std::string_view bytes, std::string& error,
                                          const UsbRequestLimits& limits = {});

}  // namespace devicesim
