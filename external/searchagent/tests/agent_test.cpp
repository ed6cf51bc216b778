// The search agent program, run for real against simulated devices on loopback addresses.
#include <arpa/inet.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "agent_options.h"
#include "devicesim_testing/discovered_devices.h"
#include "devicesim_testing/program_process.h"
#include "platform/launcher.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "tavfhawk/findhawk_file.h"

namespace fs = std::filesystem;

namespace {

// Covers both cases of the option letter, a path with a blank, and the defaults of port and
// time-out when only the file is given.
TEST(AgentOptions, CommandLineWords) {
  std::string error;
  auto options = ParseAgentOptions({"/F/tmp/a b/Findhawk.ini", "/P5000", "/T9"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->file, "/tmp/a b/Findhawk.ini");
  EXPECT_EQ(options->port, 5000);
  EXPECT_EQ(options->timeout, 9);
  options = ParseAgentOptions({"/fx.ini"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->port, 61000);
  EXPECT_EQ(options->timeout, 4);
  // The bad lines cover a missing file, numbers just outside 1 to 65535 and 1 to 60, trailing
  // letters, a word without a slash, an option without its value and an unknown letter.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{},
                                                                                   {"/P5000"},
                                                                                   {"/Fx", "/P0"},
                                                                                   {"/Fx", "/P65536"},
                                                                                   {"/Fx", "/P12a"},
                                                                                   {"/Fx", "/T0"},
                                                                                   {"/Fx", "/T61"},
                                                                                   {"/Fx", "extra"},
                                                                                   {"/F"},
                                                                                   {"/Fx", "/Q1"}})
    EXPECT_FALSE(ParseAgentOptions(bad, error)) << ::testing::PrintToString(bad);
}

// Runs the built agent against a Findhawk.ini in the test's current root. Tests prepare the file
// with SetValue, run Search, and read the outcome back with Value through the same profile
// functions the agent uses.
class AgentTest : public ::testing::Test {
 protected:
  fs::path File() const { return platform_testing::CurrentRoot() / "Findhawk.ini"; }
  std::u16string WideFile() const { return platform::Utf8ToWide(File().string()); }

  // The assertion ends only this helper, not the test that calls it; it needs a function returning
  // void.
  void SetValue(const char16_t* section, const char16_t* key, const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, platform::Utf8ToWide(value).c_str(), WideFile().c_str()));
  }
  // A missing section or key reads as an empty text, which is how the tests see that a result was
  // removed.
  std::string Value(const std::u16string& section, const char16_t* key) {
    char16_t buffer[256] = {};
    GetPrivateProfileStringW(section.c_str(), key, u"", buffer, 256, WideFile().c_str());
    return platform::WideToUtf8(buffer);
  }

  int RunAgent(std::vector<std::string> arguments) {
    platform::Process agent =
        platform::StartProgram(platform_testing::BinaryFolder() / "tavfhawk", std::move(arguments));
    // EXPECT and not ASSERT, since the function returns a value.
    EXPECT_TRUE(agent);
    EXPECT_TRUE(agent.WaitFor(std::chrono::seconds(30)));
    // An agent without an exit code gives -1, which differs from the codes the tests expect.
    return agent.ExitCode().value_or(-1);
  }
  // `seconds` is the agent's own limit and must stay below the 30 seconds of RunAgent if the
  // search is expected to time out.
  int Search(std::uint16_t port, int seconds = 5) {
    return RunAgent({"/F" + File().string(), "/P" + std::to_string(port), "/T" + std::to_string(seconds)});
  }
};

// The second device is probed first, so the order in the file must come from sorting by address
// and not from the settings or the arrival of answers.
TEST_F(AgentTest, FindsDevicesAndWritesThemInAddressOrder) {
  devicesim::testing::DiscoveredDevices devices({{"Second Floor", "2.01", "FLOOR2"}, {"Lobby", "1.07", ""}});
  SetValue(findhawk::kApplicationSection, u"ProbeAddresses", devices.Address(1) + ", " + devices.Address(0));
  // Left from an earlier search with more devices.
  SetValue(u"Address2", findhawk::kStatusKey, "1");
  // A number far past the new count shows that stale sections are found by name and not by
  // counting up from 0.
  SetValue(u"Address7", findhawk::kStatusKey, "1");

  // Every address answers, so the agent ends without waiting for its time-out, which lies past
  // the half minute RunAgent waits.
  EXPECT_EQ(Search(devices.SearchPort(), 60), 0);

  EXPECT_EQ(Value(u"Address0", u"Status"), "1");
  EXPECT_EQ(Value(u"Address0", u"IPv4"), "127.0.0.2");
  EXPECT_EQ(Value(u"Address0", u"MachineName"), "Second Floor");
  EXPECT_EQ(Value(u"Address0", u"NetBIOSName"), "FLOOR2");
  EXPECT_EQ(Value(u"Address0", u"RomVersion"), "2.01");
  // The ports differ from run to run, so they are compared with what the simulated device reports.
  EXPECT_EQ(Value(u"Address0", u"HTTP"), std::to_string(devices.Sim(0).HttpPort()));
  EXPECT_EQ(Value(u"Address0", u"HTTPS"), std::to_string(devices.Sim(0).HttpsPort()));
  EXPECT_EQ(Value(u"Address1", u"IPv4"), "127.0.0.3");
  EXPECT_EQ(Value(u"Address1", u"MachineName"), "Lobby");
  // Two devices fill slots 0 and 1, so the old slots 2 and 7 must be gone.
  EXPECT_EQ(Value(u"Address2", u"Status"), "");
  EXPECT_EQ(Value(u"Address7", u"Status"), "");
  // One search sends a single probe to each address, without repeats.
  EXPECT_EQ(devices.Responder(0).ProbesAnswered(), 1u);
}

// A person who runs the devicesim program and searches finds it.
TEST_F(AgentTest, FindsTheDevicesimProgram) {
  const fs::path state = platform_testing::CurrentRoot() / "device.state";
  std::ofstream(state) << "[device]\nname = Program MFP\nrom = 3.10\n";
  // The ports are given as 0 and the real ones are read back from the program below, so the test
  // depends on no fixed port being free.
  devicesim::testing::ProgramProcess program(
      {"--address", "127.0.0.4", "--raw-port", "0", "--discovery-port", "0", "--state", state.string()});
  const auto ports = program.ReadPorts(std::chrono::seconds(60));
  // Stops the test here if the program did not start, because the at() calls below would throw on
  // a missing port; its error output is shown instead.
  ASSERT_TRUE(ports && ports->count("discovery") && ports->count("http")) << program.Stderr();
  SetValue(findhawk::kApplicationSection, u"ProbeAddresses", "127.0.0.4");

  EXPECT_EQ(Search(static_cast<std::uint16_t>(ports->at("discovery"))), 0);
  EXPECT_EQ(Value(u"Address0", u"IPv4"), "127.0.0.4");
  EXPECT_EQ(Value(u"Address0", u"MachineName"), "Program MFP");
  EXPECT_EQ(Value(u"Address0", u"RomVersion"), "3.10");
  EXPECT_EQ(Value(u"Address0", u"HTTP"), std::to_string(ports->at("http")));
  EXPECT_EQ(Value(u"Address0", u"HTTPS"), std::to_string(ports->at("https")));
  // The program must also end with code 0 when asked to by a signal, not merely be killed.
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 0) << program.Stderr();
}

// The first name starts and ends with a blank and has quotes inside, so it reads back unchanged
// only if the agent wraps it in another pair of quotes.
TEST_F(AgentTest, KeepsTheLastChoiceAndTextsThatNeedQuotes) {
  devicesim::testing::DiscoveredDevices devices({{" Quoted \"name\" ", "1.00", ""}, {"Other", "1.00", ""}});
  SetValue(findhawk::kApplicationSection, u"ProbeAddresses", devices.AddressList());
  // Slot 0 needs its device status, or the agent's scan for the old choice would stop before it
  // reaches slot 1.
  SetValue(u"Address0", findhawk::kStatusKey, "1");
  SetValue(u"Address0", findhawk::kIPv4Key, "127.0.0.9");
  // Status 3 marks this entry as the last choice. Its address is that of the second simulated
  // device, which should inherit the mark.
  SetValue(u"Address1", findhawk::kStatusKey, "3");
  SetValue(u"Address1", findhawk::kIPv4Key, "127.0.0.3");

  EXPECT_EQ(Search(devices.SearchPort()), 0);
  // The new device in slot 0 was not the choice, so it gets the plain status.
  EXPECT_EQ(Value(u"Address0", u"Status"), "1");
  EXPECT_EQ(Value(u"Address0", u"MachineName"), " Quoted \"name\" ");
  EXPECT_EQ(Value(u"Address1", u"Status"), "3");
}

// No answer is a valid outcome: the probes went out, so the agent ends with 0 and still clears the
// results of the earlier search.
TEST_F(AgentTest, SilentAddressesEndTheSearchAtItsTimeOutWithNoDevices) {
  devicesim::testing::DiscoveredDevices devices({{"Only", "1.00", ""}});
  SetValue(findhawk::kApplicationSection, u"ProbeAddresses", devices.Address(0) + ",127.0.0.77");
  SetValue(u"Address0", findhawk::kStatusKey, "1");
  // Stopped after its address and port are known, so the probe goes to a real target that stays
  // silent.
  devices.Responder(0).Stop();
  // Neither address answers, so the search runs its full second.
  EXPECT_EQ(Search(devices.SearchPort(), 1), 0);
  EXPECT_EQ(Value(u"Address0", u"Status"), "");
}

TEST_F(AgentTest, GarbageAnswersAreDropped) {
  // A "device" that answers every datagram with bytes that are no answer.
  const int noisy = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // 0x7F000002 is 127.0.0.2. The port stays 0, so the system picks a free one, and getsockname
  // reads it back for the search.
  address.sin_addr.s_addr = htonl(0x7F000002);
  ASSERT_EQ(::bind(noisy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(noisy, reinterpret_cast<sockaddr*>(&address), &length);
  // Waits for one probe, replies to its sender with the garbage and ends.
  std::thread answerer([noisy] {
    char buffer[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    if (::recvfrom(noisy, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) < 0) return;
    // Each datagram fails at another check: the first is longer than 1024 bytes, the second is
    // well formed but carries a nonce of zeros instead of the agent's random one, and the third
    // lacks the answer head. Its length is given because it begins with a null byte.
    const std::string garbage[] = {std::string(3000, 'x'), "FINDHAWK-ANSWER 1 0000000000000000\nIPv4=127.0.0.2\n",
                                   std::string("\0\xff\n=", 4)};
    for (const std::string& g : garbage)
      ::sendto(noisy, g.data(), g.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
  });
  SetValue(findhawk::kApplicationSection, u"ProbeAddresses", "127.0.0.2");
  // Dropped datagrams do not count as answers, so the agent listens until its time-out and then
  // reports success without devices.
  EXPECT_EQ(Search(ntohs(address.sin_port), 1), 0);
  // Joined before the socket is closed, so the thread never uses a closed descriptor.
  answerer.join();
  ::close(noisy);
  EXPECT_EQ(Value(u"Address0", u"Status"), "");
}

TEST_F(AgentTest, ExitCodesOfFailures) {
  // No settings file is named, so the agent stops before it reads or sends anything.
  EXPECT_EQ(RunAgent({"/P61000"}), findhawk::kAgentFailed);
  EXPECT_EQ(RunAgent({"/F" + File().string(), "/Pabc"}), findhawk::kAgentFailed);

  // The only address is unusable, so no probe goes out and the search fails at once instead of
  // waiting.
  SetValue(findhawk::kApplicationSection, u"ProbeAddresses", "not-an-address");
  EXPECT_EQ(Search(61000), findhawk::kAgentCommunicationFailed);

  // Old results that cannot be replaced: a file with binary data is never overwritten.
  SetValue(findhawk::kApplicationSection, u"ProbeAddresses", "127.0.0.99");
  // With no devices found, the deletion of this old section is the only write; without it the
  // agent would have nothing to replace and could not fail.
  SetValue(u"Address0", findhawk::kStatusKey, "1");
  {
    std::ofstream damage(File(), std::ios::app | std::ios::binary);
    damage << std::string("\0\x01\x02", 3);
  }
  // Sending a datagram succeeds even if nobody listens, so the search itself passes and the
  // failure comes from storing its results.
  EXPECT_EQ(Search(61000, 1), findhawk::kAgentMemoryOrFile);
}

}  // namespace
