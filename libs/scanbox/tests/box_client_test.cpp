// The box password as the one client sends it: marked secret, so the wire carries it scrambled
// under the request's key, which the device reads back, and the XML command library's trace log
// never holds it, plain or scrambled. A copy of the library in a folder of its own, with its trace log switched
// on, is bound by a probe program there, as the hosts bind it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "devicesim_testing/program_process.h"
#include "devicesim_testing/request_passwords.h"
#include "devicesim_testing/sample_scan_box.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBoxPassword = "9517";

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class BoxPasswordTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    SimulatorFixture::SetUp();
  }
  void Configure(devicesim::Simulator& simulator) override {
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      state.scanBox = devicesim::testing::SampleScanBox();
      state.scanBox.FindFolder(0x2A)->password = kBoxPassword;
    });
  }

  // The probe, the library and what it needs in a folder of their own, the log switched on.
  fs::path Folder() {
    const fs::path folder = platform_testing::CurrentRoot() / "program";
    fs::create_directories(folder);
    for (const char* file :
         {"box_probe", "tavxwire.so", "tavcodec.so", "tavcodec.ini", "platform.so", "platform_gui.so"})
      fs::copy_file(platform_testing::BinaryFolder() / file, folder / file, fs::copy_options::overwrite_existing);
    std::ofstream(folder / "tavxwire.log").close();
    return folder;
  }

  // Runs the probe of `folder` and returns the line it printed.
  std::string Run(const fs::path& folder) {
    devicesim::testing::ProgramProcess probe(folder / "box_probe", {std::to_string(HttpPort()), kBoxPassword});
    const std::string printed = probe.ReadLine(std::chrono::seconds(60)).value_or("");
    EXPECT_EQ(probe.Wait(std::chrono::seconds(60)), 0) << probe.Stderr();
    return printed;
  }
};

TEST_F(BoxPasswordTest, NeitherTheTraceLogNorTheWireHoldsItAndTheDeviceReadsIt) {
  const fs::path folder = Folder();
  EXPECT_EQ(Run(folder), "list=1 entries=2 rename=1");

  const std::string log = Contents(folder / "tavxwire.log");
  EXPECT_NE(log.find("POST /ScanBox.cgi HTTP/1.0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(kBoxPassword), std::string::npos) << log;
  EXPECT_FALSE(std::regex_search(log, std::regex("[0-9A-F]{64}"))) << "no scrambled password";

  const auto requests = Log().ForPath("/ScanBox.cgi");
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.body.find(kBoxPassword), std::string::npos) << request.body;
    EXPECT_NE(devicesim::testing::WithPasswordsUnscrambled(request, request.body)
                  .find(std::string("<PASSWORD>") + kBoxPassword + "</PASSWORD>"),
              std::string::npos)
        << request.body;
  }
}

}  // namespace
