#pragma once

// The test program's own `.msf`, written once before its tests with the given text. Tests of one
// program run in parallel processes, so the file is replaced whole, never rewritten in place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "twain_datasource/module_settings.h"

namespace twain_testing {

class ModuleSettingsFile : public ::testing::Environment {
 public:
  explicit ModuleSettingsFile(std::string text) : text_(std::move(text)) {}
  void SetUp() override {
    const auto path = tavds::ModuleSettingsPath();
    const auto temporary = path.string() + "." + std::to_string(::getpid());
    std::ofstream(temporary) << text_;
    std::filesystem::rename(temporary, path);
  }

 private:
  std::string text_;
};

}  // namespace twain_testing
