#include "devicesim/protocols.h"

namespace devicesim {

void RegisterBuiltInProtocols(RouteTable& routes) {
  RegisterMachineSettings(routes);
  RegisterUsers(routes);
  RegisterInformationServer(routes);
  RegisterScanBox(routes);
  RegisterFaxBooks(routes);
  RegisterAgentList(routes);
}

}  // namespace devicesim
