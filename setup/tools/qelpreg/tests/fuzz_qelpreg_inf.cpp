// The registration program's INF reader, fed arbitrary files: the first byte picks the system
// (which decorated sections are read), the rest is the INF.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "parse_inf.h"
#include "platform_testing/temporary_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const DWORD codes[] = {0xA10, 0x210, 0x208, 0x202, 0x108};
  const std::string path =
      (platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "fuzz.inf").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  qelpreg::CParseInf inf;
  if (!inf.ParseInf(path, codes[data[0] % 5], "Qel Laser 5")) return 0;
  inf.GetManufacturerName();
  inf.GetDriverFile();
  inf.GetConfigFile();
  inf.GetHelpFile();
  inf.GetDataFile();
  inf.GetDefaultDataType();
  std::string name, dll, files;
  inf.GetLanguageMonitor(name, dll);
  if (inf.GetDependentFiles(files) && (files.size() > 32767 || (!files.empty() && files.back() != '\0')))
    __builtin_trap();
  for (const std::string& section : inf.GetAddReg()) inf.GetAddRegData(section);
  return 0;
}
