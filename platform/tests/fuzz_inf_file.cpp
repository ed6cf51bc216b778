// The INF reader by the Windows rules, fed arbitrary files: the first byte picks the environment,
// the rest is the INF; a model by hardware id is looked up, and the model found by name and the
// AddReg sections it names are read and written.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/inf_file.h"
#include "platform_testing/temporary_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path path =
      platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "fuzz.inf";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  platform::InfFile inf;
  if (!inf.Load(path)) return 0;
  const std::u16string_view environment = data[0] % 2 ? u"Windows x64" : u"Windows NT x86";
  platform::FindInfModelForHardwareId(inf, "USBPRINT\\QelLaser5", environment);
  const auto model = platform::ReadInfPrinterModel(inf, "Qel Laser 5", environment);
  if (model)
    for (const std::string& section : model->addRegSections) platform::ApplyInfAddReg(inf, section);
  return 0;
}
