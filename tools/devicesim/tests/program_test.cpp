// The devicesim program as a script starts it: a separate process whose printed ports are read.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "devicesim_testing/http_client.h"
#include "devicesim_testing/program_process.h"
#include "platform/atomic_file.h"
#include "platform_testing/fresh_root.h"

namespace devicesim {
namespace {

using namespace std::chrono_literals;
using testing::HttpCall;
using testing::Send;
using Child = testing::ProgramProcess;

// Zero means that the port was not read; callers check for it before they build a URL or let the
// request fail.
struct Ports {
  int http = 0;
  int https = 0;
};

// Reads the port lines up to "ready"; every port is printed, the discovery port before "ready".
Ports ReadPorts(Child& child) {
  const auto lines = child.ReadPorts(60s);
  if (!lines) return {};
  std::vector<std::string> names;
  for (const auto& [name, port] : *lines) {
    names.push_back(name);
    EXPECT_NE(port, 0) << name;
  }
  // The list is exact, so a port line added to or dropped from the program's output must be
  // matched here.
  EXPECT_EQ(names, (std::vector<std::string>{"discovery", "http", "https", "raw"}));
  // The EXPECT above does not end the function, so a missing name must still be handled; it
  // becomes 0.
  const auto port = [&](const char* name) { return lines->count(name) ? lines->at(name) : 0; };
  return {port("http"), port("https")};
}

// url is the scheme, host and port without a trailing slash, since the path is appended as it
// stands.
HttpCall SettingsCall(const std::string& url) {
  HttpCall call;
  call.url = url + "/cgi-bin/GetMachineSettings.cgi";
  call.body = "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>";
  return call;
}

TEST(DevicesimProgramTest, PrintsItsPortsServesItsStateAndStopsWhenStdinCloses) {
  const auto root = platform_testing::CurrentRoot();
  // The result converts to true on an error, hence ASSERT_FALSE for success.
  ASSERT_FALSE(
      platform::WriteFileAtomically(root / "state.ini", "[device]\nname = Demo MFP\n[settings]\nsecuritypolicy = 2\n"));
  // Port 0 asks the system for a free port, so parallel runs do not collide; the real numbers come
  // from the printed lines.
  Child child({"--state", (root / "state.ini").string(), "--save-certificate", (root / "cert.pem").string(),
               "--exit-on-stdin-close", "--raw-port", "0", "--discovery-port", "0"});
  const Ports ports = ReadPorts(child);
  ASSERT_GT(ports.http, 0);
  ASSERT_GT(ports.https, 0);

  const auto plain = Send(SettingsCall("http://127.0.0.1:" + std::to_string(ports.http)));
  EXPECT_EQ(plain.status, 200);
  EXPECT_NE(plain.body.find("<SECURITYPOLICY>2</SECURITYPOLICY>"), std::string::npos) << plain.body;
  EXPECT_NE(plain.body.find("<MACHINENAME>Demo MFP</MACHINENAME>"), std::string::npos) << plain.body;
  HttpCall secureCall = SettingsCall("https://127.0.0.1:" + std::to_string(ports.https));
  // The certificate the program saved is the one trusted here, so the request succeeds just when
  // the saved file matches what the server presents.
  secureCall.caFile = (root / "cert.pem").string();
  const auto secure = Send(secureCall);
  EXPECT_EQ(secure.code, CURLE_OK) << curl_easy_strerror(secure.code);
  EXPECT_EQ(secure.body, plain.body);

  // This has an effect because of --exit-on-stdin-close; the program must then end by itself with
  // exit code 0.
  child.CloseStdin();
  EXPECT_EQ(child.Wait(60s), 0) << child.Stderr();
}

TEST(DevicesimProgramTest, StopsOnSigintAndSigterm) {
  // A fresh process for each signal, started without --exit-on-stdin-close, so that the signal is
  // what ends it.
  for (const int signal : {SIGINT, SIGTERM}) {
    Child child({"--raw-port", "0", "--discovery-port", "0"});
    const Ports ports = ReadPorts(child);
    EXPECT_EQ(Send(SettingsCall("http://127.0.0.1:" + std::to_string(ports.http))).status, 200);
    child.Signal(signal);
    EXPECT_EQ(child.Wait(60s), 0) << "signal " << signal << ": " << child.Stderr();
  }
}

TEST(DevicesimProgramTest, ServesItsUsbChannelUntilItStops) {
  const std::string path = (platform_testing::CurrentRoot() / "usb.sock").string();
  Child child({"--raw-port", "0", "--discovery-port", "0", "--usb-socket", path});
  std::vector<std::string> lines;
  // Reads the lines itself because the usb line carries a path where ReadPorts expects a port
  // number. The loop ends at "ready" or when ReadLine returns nothing, for instance at the
  // time-out.
  for (auto line = child.ReadLine(60s); line && *line != "ready"; line = child.ReadLine(60s)) lines.push_back(*line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "usb " + path);
  EXPECT_TRUE(std::filesystem::is_socket(path));
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(60s), 0) << child.Stderr();
  // The socket file must be gone after the stop; a leftover one would make a later bind to the
  // same path fail.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DevicesimProgramTest, RefusesBadArgumentsWithAClearMessage) {
  const auto root = platform_testing::CurrentRoot();
  ASSERT_FALSE(platform::WriteFileAtomically(root / "bad.ini", "[printer]\n"));
  // Exit code 2 goes with a command line that cannot be understood, 1 with options that parse but
  // name an address or state file the program refuses.
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"--bogus"}, 2, "devicesim: unknown option --bogus"},
      {{"--http-port"}, 2, "devicesim: --http-port needs a value"},
      {{"--https-port", "70000"}, 2, "devicesim: --https-port needs a port number from 0 to 65535"},
      {{"--discovery-port", "-1"}, 2, "devicesim: --discovery-port needs a port number from 0 to 65535"},
      {{"--address", "192.0.2.1"}, 1, "devicesim: \"192.0.2.1\" is not a numeric loopback address"},
      {{"--state", (root / "bad.ini").string()}, 1, "line 1: unknown section [printer]"},
      {{"--state", (root / "missing.ini").string()}, 1, "missing.ini: "},
  };
  for (const auto& c : cases) {
    Child child(c.arguments);
    // Waiting first means the process has ended before its error output is examined.
    EXPECT_EQ(child.Wait(60s), c.exitCode) << c.arguments[0];
    // A substring search, so a case can leave out text that varies, such as the folder of the
    // state file.
    EXPECT_NE(child.Stderr().find(c.message), std::string::npos) << c.arguments[0];
  }
}

}  // namespace
}  // namespace devicesim
