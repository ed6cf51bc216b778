// The library object of the unit tests: the codec bound from the test program's folder, as the
// library binds it from its own.
#include <gtest/gtest.h>

#include "http_xml_app.h"
#include "platform_testing/fresh_root.h"

namespace {

class CoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(TheApp().InitInstance(platform_testing::BinaryFolder() / "tavxwire_core_tests"))
        << "tavcodec.so must be built beside the tests";
  }
  void TearDown() override { TheApp().ExitInstance(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

}  // namespace
