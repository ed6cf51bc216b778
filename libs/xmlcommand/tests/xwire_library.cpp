/*
 * Loads tavxwire from the test programs' folder at the first call of either accessor and hands out
 * the same filled table and entry point from then on.
 */
#include "xwire_library.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/module.h"
#include "platform_testing/fresh_root.h"

namespace xwire_testing {
namespace {

struct Loaded {
  PFN_GetHTTPXML get = nullptr;
  HttpXmlApiTable api{};

  Loaded() {
    HMODULE module = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "tavxwire.dll");
    if (!module) throw std::runtime_error("tavxwire.so not found beside the tests");
    get = reinterpret_cast<PFN_GetHTTPXML>(GetProcAddress(module, "GetHTTPXML"));
    if (!get || get(&api, sizeof api) != 1) throw std::runtime_error("GetHTTPXML failed");
  }
};

Loaded& Library() {
  // A constructor that throws leaves this uninitialised, so the next call tries the load again.
  static Loaded loaded;
  return loaded;
}

}  // namespace

const HttpXmlApiTable& Api() { return Library().api; }
PFN_GetHTTPXML GetHttpXml() { return Library().get; }

}  // namespace xwire_testing
