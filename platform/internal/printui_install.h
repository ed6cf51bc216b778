#pragma once

// printui's driver and printer installation: "/if /b <printer> /f <inf> /r <port> /m <model>"
// (with /z and /u accepted) and "/ia /f <inf> /m <model>".
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// One installation: the driver of `model` from `inf`, and with `addPrinter` the printer on `port`.
struct PrintUiInstallRequest {
  bool addPrinter = false;  // /if, else /ia
  std::string printer, port, model;
  std::filesystem::path inf;
};

// The environment of the drivers printui installs: the host's own.
std::u16string DriverEnvironment();
// Whether the switches ask for an installation.
bool IsPrintUiInstall(const std::vector<std::string>& arguments);
// Stores the INF, copies the model's files from the INF's folder into the driver folder, installs
// the language monitor, adds or replaces the driver, writes the AddReg sections and, when asked,
// adds the printer on the port. 0 or the Windows error.
int InstallFromInf(const PrintUiInstallRequest& request);
// The same from printui's switches.
int RunPrintUiInstall(const std::vector<std::string>& arguments);

}  // namespace platform
