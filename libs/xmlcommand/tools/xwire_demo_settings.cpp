// xwire_demo_settings: asks a device for its machine settings (the XML command GETMACHINESETTINGS)
// the way the suite's programs do: tavxwire loaded by name from the program's folder, its table
// filled by GetHTTPXML. Prints the RESULT and SECURITYPOLICY of the device's reply.
//
//   xwire_demo_settings --host 127.0.0.1 --port 80
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/error.h"
#include "platform/module.h"
#include "tavxwire/tavxwire.h"

namespace {

constexpr const char* kMachineSettingsPath = "/cgi-bin/GetMachineSettings.cgi";

// Element names by tag code; the command keeps a pointer to this table.
enum Tag { kRequest = 0, kCommand, kResult, kSecurityPolicy };
const char* const kTagNames[] = {"REQUEST", "COMMAND", "RESULT", "SECURITYPOLICY", nullptr};

int Usage() {
  std::cerr << "usage: xwire_demo_settings --host ADDR --port N\n";
  return 2;
}

std::string FirstText(const HttpXmlApiTable& api, HXMLCMD command, int tag) {
  const HXMLNODE node = api.HttpXmlCmdFindFirst(command, tag);
  const char* text = node ? api.HttpXmlNodeGetText(node) : nullptr;
  return text ? text : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::string host;
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 < argc && option == "--host") {
      host = argv[++i];
    } else if (i + 1 < argc && option == "--port") {
      port = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (host.empty() || port < 1 || port > 65535) return Usage();

  // The library stays loaded until the process ends, as in the programs that bind it.
  static const platform::Library& module = *new platform::Library(platform::Library::Load("tavxwire.dll"));
  auto getApi = module.Bind<PFN_GetHTTPXML>("GetHTTPXML");
  HttpXmlApiTable api{};
  if (!getApi || getApi(&api, sizeof api) != 1) {
    std::cerr << "xwire_demo_settings: cannot bind tavxwire.dll (" << GetLastError() << ")\n";
    return 1;
  }
  const xwire::XmlCommand ownedCommand = xwire::CreateXmlCommand(api, kTagNames);
  const xwire::XmlConnection ownedConnection = xwire::CreateXmlConnection(api, host.c_str());
  const HXMLCMD command = ownedCommand.get();
  const HXMLNET connection = ownedConnection.get();
  api.HttpXmlNetSetAccessType(connection, 1);  // straight to the device, never through a proxy
  api.HttpXmlCmdBeginElement(command, kRequest);
  api.HttpXmlCmdAddElement(command, kCommand, "GETMACHINESETTINGS");
  api.HttpXmlCmdEndElement(command);
  const bool posted = api.HttpXmlNetPost(connection, port, kMachineSettingsPath, command) == 1;
  if (posted) {
    std::cout << "RESULT=" << FirstText(api, command, kResult) << "\n"
              << "SECURITYPOLICY=" << FirstText(api, command, kSecurityPolicy) << "\n";
  } else {
    std::cerr << "xwire_demo_settings: the command was not answered (error " << api.HttpXmlNetGetError(connection)
              << ", HTTP status " << api.HttpXmlNetGetStatus(connection) << ")\n";
  }
  return posted ? 0 : 1;
}
