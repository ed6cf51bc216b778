// The ELF export reader on any bytes: an answer or nothing, never a crash or a large allocation.
#include <cstdint>
#include <string_view>

#include "elf_exports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& name : pagemill::ElfExports(std::string_view(reinterpret_cast<const char*>(data), size)))
    if (name.size() > size) __builtin_trap();
  return 0;
}
