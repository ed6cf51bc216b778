// Binds the XML command library beside this program by name, as the hosts do, and over HTTP to
// the device at 127.0.0.1:<port> lists the protected folder 0x2A and renames its document 0x77
// with the box password given; prints "list=<0|1> entries=<n> rename=<0|1>".
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/module.h"
#include "scanbox/box_client.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  // The library stays loaded until the process ends, as in the programs that bind it.
  const platform::Library& library = *new platform::Library(platform::Library::Load("tavxwire.dll"));
  const auto getApi = library.Bind<PFN_GetHTTPXML>("GetHTTPXML");
  HttpXmlApiTable api{};
  if (!getApi || !getApi(&api, sizeof api)) {
    std::printf("table=0\n");
    return 1;
  }
  scanbox::NetBoxTransport device(api, "127.0.0.1", std::atoi(argv[1]));
  const scanbox::BoxRules rules{.acceptCode = [](int, std::optional<int> code) { return code == scanbox::kCodeOk; }};
  scanbox::BoxClient client(api, device, rules);
  int entries = 0;
  const bool listed =
      client.ListFolder(0x2A, scanbox::kEntryProtected, argv[2], {.entry = [&entries](int) { ++entries; }}).Succeeded();
  const bool renamed = client.Rename(0x77, "Renamed", true, scanbox::kEntryProtected, argv[2]).Succeeded();
  std::printf("list=%d entries=%d rename=%d\n", listed ? 1 : 0, entries, renamed ? 1 : 0);
  return 0;
}
