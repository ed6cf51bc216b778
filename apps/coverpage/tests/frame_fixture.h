#pragma once

// A test's main frame, started as the application starts it, with message boxes answered No.
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "leafwright/editor_state.h"
#include "leafwright/localized_strings.h"
#include "leafwright/main_frame.h"
#include "platform/message_box.h"

namespace leafwright {

class MainFrameTest : public ::testing::Test {
 public:
  void SetUp() override {
    previousHook = platform::SetMessageBoxHook([](const platform::MessageBoxRequest&) { return IDNO; });
  }
  void TearDown() override {
    frame.reset();
    LrcCloseAll();
    platform::SetMessageBoxHook(previousHook);
    Editor().SelectionList.clear();
    Editor().SwallowNextPress = 0;  // left by the font bar's size error
  }
  void Start() {
    frame = std::make_unique<CMainFrame>();
    frame->BuildWindowMenu();
    frame->ShowWithPlacement();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  }
  std::unique_ptr<CMainFrame> frame;
  platform::MessageBoxHook previousHook;
};

}  // namespace leafwright
