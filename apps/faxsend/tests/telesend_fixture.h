#pragma once

// The program in-process for a test: its file in the test's root, error boxes answered at once
// (the device data worker has no device here) and recorded, and a start that waits for the worker
// the view starts, so the frame can be closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "telesend/telesend_app.h"
#include "telesend/telesend_view.h"

class TelesendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = platform::Root() / "driver" / "QX71xFax";
    std::filesystem::create_directories(program_.parent_path());
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      errors_.push_back(request.text);
      return IDOK;
    });
  }
  void TearDown() override { platform::SetMessageBoxHook(previousHook_); }

  bool Start(telesend::CTelesendApp& app, const std::vector<std::u16string>& arguments) {
    if (!app.InitInstance(arguments)) return false;
    if (auto* view = app.MainFrame()->findChild<telesend::CTelesendView*>()) view->JoinWorker();
    return true;
  }

  platform::MessageBoxHook previousHook_;
  std::vector<std::u16string> errors_;
  std::filesystem::path program_;
  platform::ManualClock clock_;
};
