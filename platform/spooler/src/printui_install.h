#pragma once

// printui's driver and printer installation: "/if /b <printer> /f <inf> /r <port> /m <model>"
// (with /z and /u accepted) and "/ia /f <inf> /m <model>".
#include <string>
#include <vector>

namespace platform {

// Whether the switches ask for an installation.
bool IsPrintUiInstall(const std::vector<std::string>& arguments);
// Stores the INF, copies the model's files into the driver folder, installs the language monitor,
// adds or replaces the driver, writes the AddReg sections and, for /if, adds the printer on the
// port. 0 or the Windows error.
int RunPrintUiInstall(const std::vector<std::string>& arguments);

}  // namespace platform
