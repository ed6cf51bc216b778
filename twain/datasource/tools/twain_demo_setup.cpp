// twain_demo_setup: what the installers would have done before the demo scans, in the platform
// root: both data sources registered with the manager, the simulator's USB channel registered as
// the device's Still Image device, and the network source pointed at the simulator.
#include <iostream>
#include <string>

#include "platform/registry_key.h"
#include "platform/sti.h"
#include "platform/text.h"
#include "platform/twain_manager.h"
#include "scanbox/scan_box_protocol.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: twain_demo_setup USB-SOCKET HOST HTTP-PORT\n";
    return 2;
  }
  bool done = platform::RegisterTwainSource(u"tavdslo.dll") == ERROR_SUCCESS &&
              platform::RegisterTwainSource(u"tavdsnw.dll") == ERROR_SUCCESS;
  done = done && !platform::RegisterStillImageDevice(u"Tervane Simulated MFP", scanbox::kMakerUsbDeviceId,
                                                     platform::Utf8ToWide(argv[1]))
                      .empty();
  // The network source's device, under the RegKey of its settings file.
  platform::RegistryKey key;
  done = done &&
         key.Create(HKEY_CURRENT_USER, u"SOFTWARE\\Tervane\\TWAIN Scanner\\Common", KEY_WRITE) == ERROR_SUCCESS &&
         key.WriteString(u"Server Address", platform::Utf8ToWide(argv[2])) == ERROR_SUCCESS &&
         key.WriteDword(u"HTTPPort", static_cast<DWORD>(std::stoul(argv[3]))) == ERROR_SUCCESS;
  if (!done) std::cerr << "The platform root could not be set up.\n";
  return done ? 0 : 1;
}
