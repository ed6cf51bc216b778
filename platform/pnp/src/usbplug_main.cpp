// usbplug: plugs a USB device in or out of the platform, as plug and play would on Windows.
// Exits 0 or the Windows error.
#include <iostream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/exit_code.h"
#include "platform/paths.h"
#include "usb_plug_run.h"

int main(int argc, char** argv) {
  if (platform::ReportRefusedRoot("usbplug")) return platform::ReportExitCode(ERROR_ACCESS_DENIED);
  return platform::ReportExitCode(platform::RunUsbPlug(std::vector<std::string>(argv + 1, argv + argc), std::cout));
}
