// The machine settings command of the device's information interface: how users log in, whether
// guests may, and the machine's name.
#include "devicesim/command_answers.h"
#include "devicesim/protocols.h"

namespace devicesim {

constexpr const char* kMachineSettingsPath = "/cgi-bin/GetMachineSettings.cgi";

void RegisterMachineSettings(RouteTable& routes) {
  routes.AddCommand(kMachineSettingsPath, "GETMACHINESETTINGS",
                    [](const Request&, const CommandDocument&, Device& device) {
                      return device.Read([](const DeviceState& state) {
                        Element response = ResultResponse(kResultSuccess);
                        response.Add("SECURITYPOLICY", state.Setting(kSecurityPolicy));
                        response.Add("GUESTLOGIN", state.Setting(kGuestLogin));
                        response.Add("MACHINENAME", state.identity.name);
                        return XmlAnswer(response);
                      });
                    });
}

}  // namespace devicesim
