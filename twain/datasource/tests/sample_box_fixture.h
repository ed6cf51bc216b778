#pragma once

// The simulator with its sample scan box; the texts of the message boxes the source shows are
// kept in `boxes_`, each answered with OK.
#include <string>
#include <vector>

#include "devicesim_testing/sample_scan_box.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace twain_testing {

class SampleBoxFixture : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    simulator.GetDevice().Update(
        [](devicesim::DeviceState& state) { state.scanBox = devicesim::testing::SampleScanBox(); });
  }
  void SetUp() override {
    SimulatorFixture::SetUp();
    platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      boxes_.push_back(platform::WideToUtf8(request.text));
      return IDOK;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxHook({});
    SimulatorFixture::TearDown();
  }

  std::vector<std::string> boxes_;
};

}  // namespace twain_testing
