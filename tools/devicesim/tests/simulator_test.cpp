/*
 * Starts simulators on the loopback address and checks their life cycle: a port used by one run
 * can be given to the next, and Stop may be repeated. A start that cannot bind, or that comes
 * while already running, throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "devicesim/simulator.h"
#include "devicesim_testing/http_client.h"

namespace devicesim {
namespace {

using testing::HttpCall;
using testing::Send;

TEST(DevicesimSimulatorTest, ListensOnTheGivenPortsAndStopsListening) {
  Simulator first;
  first.Start();
  // Read while the first simulator still listens, then freed by Stop, so the second asks for a
  // port known to work here.
  const std::uint16_t port = first.HttpPort();
  first.Stop();

  SimulatorOptions options;
  options.httpPort = port;
  Simulator second(options);
  second.Start();
  EXPECT_EQ(second.HttpPort(), port);
  HttpCall call;
  call.url = "http://127.0.0.1:" + std::to_string(port) + "/cgi-bin/GetMachineSettings.cgi";
  call.body = "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>";
  EXPECT_EQ(Send(call).status, 200);
  second.Stop();
  second.Stop();
  EXPECT_EQ(Send(call).code, CURLE_COULDNT_CONNECT);
}

TEST(DevicesimSimulatorTest, RefusesAnAddressOrPortItCannotUse) {
  Simulator running;
  running.Start();
  EXPECT_THROW(running.Start(), std::logic_error);

  SimulatorOptions taken;
  taken.httpsPort = running.HttpPort();
  // The clash crosses protocols: an HTTPS port equal to another simulator's HTTP port still fails.
  EXPECT_THROW(Simulator(taken).Start(), std::runtime_error);

  for (const char* address : {"0.0.0.0", "192.0.2.1", "localhost", "::", ""}) {
    SimulatorOptions options;
    options.address = address;
    EXPECT_THROW(Simulator(options).Start(), std::runtime_error) << address;
  }
}

}  // namespace
}  // namespace devicesim
