// The page script reader on any bytes: a script or a ScriptError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gdiprint/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    gdiprint::ParseScript(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const gdiprint::ScriptError&) {
  }
  return 0;
}
