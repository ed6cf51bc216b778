#pragma once

// An application talking to a data source through TWAIN_32, as a TWAIN application does: the
// source's `.msf` beside it, the source registered, every message box recorded and answered.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/twain_manager.h"

namespace devicesim {
class Simulator;
}

namespace twain_testing {

// The simulator started with the sample scan box, its USB channel registered as the Still Image
// device.
std::unique_ptr<devicesim::Simulator> StartSampleDevice();

class SourceTest : public ::testing::Test {
 protected:
  // `module` is "tavdsnw" or "tavdslo"; `msf` the settings file's text (none when empty).
  void Open(const std::string& module, const std::string& msf);
  void TearDown() override;

  // DSM_Entry to the manager (no destination) or to the opened source.
  TW_UINT16 Manager(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  // The source's condition code through DAT_STATUS (which clears it).
  TW_UINT16 Condition();
  // Opens the source by its product name: the result of MSG_OPENDS.
  TW_UINT16 OpenSource(const char* productName = "");
  // The notice the next MSG_PROCESSEVENT hands over (MSG_NULL when none).
  TW_UINT16 NextNotice();

  std::filesystem::path msfPath_;
  TW_IDENTITY application_{};
  TW_IDENTITY source_{};
  PFN_DSM_Entry dsm_ = nullptr;
  HMODULE manager_ = nullptr;
  std::vector<platform::MessageBoxRequest> boxes_;
  int answer_ = IDOK;
  std::string boxTexts() const;
};

}  // namespace twain_testing
