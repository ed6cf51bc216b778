#include "devicesim/protocols.h"

namespace devicesim {

void RegisterBuiltInProtocols(RouteTable& routes) {
  RegisterMachineSettings(routes);
  RegisterUsers(routes);
  RegisterScanBox(routes);
}

}  // namespace devicesim
