#pragma once

// Every test runs on a fresh platform root: the test main points SUITE_PLATFORM_ROOT at a new
// temporary folder before each test and removes it afterwards.
#include <filesystem>

namespace platform_testing {

// The root of the running test.
std::filesystem::path CurrentRoot();

// The folder that holds the test programs and the modules they load (build/bin).
std::filesystem::path BinaryFolder();

}  // namespace platform_testing
