#include "platform/module_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/paths.h"

namespace fs = std::filesystem;

TEST(ModuleLog, OnlyAnExistingFileSwitchesLoggingOn) {
  const fs::path log = platform::Root() / "module.log";
  EXPECT_FALSE(platform::SwitchOnExistingLog(log));
  EXPECT_FALSE(fs::exists(log));  // never created
  fs::create_directory(platform::Root() / "folder.log");
  EXPECT_FALSE(platform::SwitchOnExistingLog(platform::Root() / "folder.log"));
  std::ofstream(log) << "kept";
  EXPECT_TRUE(platform::SwitchOnExistingLog(log));
  EXPECT_EQ(fs::file_size(log), 4u);
}

TEST(ModuleLog, AFileOverTheLimitIsEmptied) {
  const fs::path log = platform::Root() / "module.log";
  std::ofstream(log) << "x";
  fs::resize_file(log, platform::kModuleLogLimit);
  EXPECT_TRUE(platform::SwitchOnExistingLog(log));
  EXPECT_EQ(fs::file_size(log), platform::kModuleLogLimit);  // at the limit: kept
  fs::resize_file(log, platform::kModuleLogLimit + 1);
  EXPECT_TRUE(platform::SwitchOnExistingLog(log));
  EXPECT_EQ(fs::file_size(log), 0u);
}
