#pragma once

// The test program's QApplication, made before the first test and destroyed after the last, for
// tests of Qt widgets. A test source registers it once:
//   [[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace platform_testing {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "suite_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};

inline ::testing::Environment* AddQtApplication() {
  return ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
}

}  // namespace platform_testing
