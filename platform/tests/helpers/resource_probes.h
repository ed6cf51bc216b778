#pragma once

// The resource tests' modules, loaded for each test: ResourceProbe, with a bitmap of each depth, a
// PNG bitmap and a blob of type 258, and ResourceLanguageProbe, a language library that replaces
// its bitmap 106.
#include <gtest/gtest.h>

#include "platform/module.h"
#include "platform_testing/fresh_root.h"

class ResourceProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_ = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "ResourceProbe.dll");
    language_ = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "ResourceLanguageProbe.dll");
    ASSERT_NE(probe_, nullptr);
    ASSERT_NE(language_, nullptr);
  }
  void TearDown() override {
    if (language_) platform::FreeLibrary(language_);
    if (probe_) platform::FreeLibrary(probe_);
  }

  HMODULE probe_ = nullptr;
  HMODULE language_ = nullptr;
};
