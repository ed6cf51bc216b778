// A program that binds tavxwire as programs do (by name, from its own folder) and, given a port,
// sends one command with credentials and a password element to the device there. Prints what the
// library answered (and, when it could not start, the last errors it set), for tests of the
// library's start-up and trace log.
#include <cstdio>
#include <cstdlib>

#include "platform/error.h"
#include "platform/module.h"
#include "tavxwire/tavxwire.h"

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 0;
  HMODULE module = LoadLibrary("tavxwire.dll");
  auto get = module ? reinterpret_cast<PFN_GetHTTPXML>(GetProcAddress(module, "GetHTTPXML")) : nullptr;
  HttpXmlApiTable api{};
  const int bound = get ? get(&api, sizeof api) : -1;
  std::printf("table=%d\n", bound);
  if (bound == 0) {
    // A library that could not start refuses its entry points too, each with the same last error.
    const DWORD tableError = GetLastError();
    auto create = module ? reinterpret_cast<PFN_HttpXmlCmdCreate>(GetProcAddress(module, "HttpXmlCmdCreate")) : nullptr;
    SetLastError(0);
    const bool created = create && create(nullptr) != nullptr;
    std::printf("table error=%u create=%d error=%u\n", tableError, created ? 1 : 0, GetLastError());
  }
  std::fflush(stdout);
  if (bound == 1 && port != 0) {
    static const char* const kTags[] = {"REQUEST", "COMMAND", "PARAM", "USER_NAME", "PASSWORD", "RESULT", nullptr};
    HXMLCMD command = api.HttpXmlCmdCreate(kTags);
    HXMLNET connection = api.HttpXmlNetCreate("127.0.0.1");
    api.HttpXmlNetSetAccessType(connection, 1);
    api.HttpXmlNetSetCredentials(connection, "alice", "wonder1and");
    api.HttpXmlCmdBeginElement(command, 0);
    api.HttpXmlCmdAddElement(command, 1, "CHECKPASSWORD");
    api.HttpXmlCmdBeginElement(command, 2);
    api.HttpXmlCmdAddElement(command, 3, "alice");
    api.HttpXmlNodeSetEncrypt(api.HttpXmlCmdAddElement(command, 4, "wonder1and"), 1);
    const int posted = api.HttpXmlNetPost(connection, port, "/cgi-bin/Password.cgi", command);
    HXMLNODE result = api.HttpXmlCmdFindFirst(command, 5);
    std::printf("post=%d error=%d result=%s\n", posted, api.HttpXmlNetGetError(connection),
                result ? api.HttpXmlNodeGetText(result) : "");
    api.HttpXmlCmdRelease(command);
    api.HttpXmlNetRelease(connection);
  }
  // The library stays loaded until the process ends, as in the programs that bind it.
  std::fflush(stdout);
  return 0;
}
