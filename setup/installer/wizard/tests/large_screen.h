#pragma once

// The wizard's tests run on a screen larger than 800 x 600 unless a test says otherwise, so the
// top menu's small-screen warning asks only where a test looks for it.
#include <gtest/gtest.h>

#include "rollout_ui/rollout_app.h"

namespace rollout_ui_testing {

class LargeScreen : public ::testing::Environment {
 public:
  void SetUp() override {
    rollout::SetScreenSizeForTesting([] { return QSize(1024, 768); });
  }
};

inline ::testing::Environment* const g_largeScreen = ::testing::AddGlobalTestEnvironment(new LargeScreen);

}  // namespace rollout_ui_testing
