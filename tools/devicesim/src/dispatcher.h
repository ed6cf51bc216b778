#pragma once

// From a request whose body has been read to the device's answer: the route by path and
// method, its credentials, the parsed body, then the route's handler.
#include "devicesim/device_state.h"
#include "devicesim/exchange.h"
#include "devicesim/request_body.h"
#include "devicesim/routes.h"

namespace devicesim {

class Dispatcher {
 public:
  Dispatcher(const RouteTable& routes, Device& device, RequestLimits limits)
      : routes_(routes), device_(device), limits_(limits) {}

  // 404 for an unknown path, 405 for a method the path does not take, 401 for missing or wrong
  // credentials, 400 for a body that does not parse, 500 when a handler throws.
  Answer Respond(Request& request) const;

 private:
  const RouteTable& routes_;
  Device& device_;
  const RequestLimits limits_;
};

}  // namespace devicesim
