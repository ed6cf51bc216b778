/*
 * Fills one route table with the built-in protocols by passing it to the register function of each
 * in turn.
 */
#include "devicesim/protocols.h"

#include "devicesim/fax_login.h"

namespace devicesim {

void RegisterBuiltInProtocols(RouteTable& routes) {
  RegisterMachineSettings(routes);
  RegisterUsers(routes);
  RegisterInformationServer(routes);
  RegisterScanBox(routes);
  RegisterFaxLogin(routes);
  RegisterFaxBooks(routes);
  RegisterCoverPageStore(routes);
  RegisterAgentList(routes);
}

}  // namespace devicesim
