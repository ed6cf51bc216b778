// The whole configuration load on arbitrary bytes as setting.ini, then every query.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform_testing/temporary_root.h"
#include "rollout/config_file_handler.h"

// Writes the input to one reused file, loads it into a new handler and runs the queries, aborting
// when an answer breaks a rule. A load that returns E_FAIL is queried too, so what it leaves
// behind must keep the same rules.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto path = platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "setting.ini";
  // The stream is a temporary, so the file is closed before Load reads it; truncation drops the
  // tail of a longer earlier input.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  rollout::CConfigFileHandler config;
  const HRESULT result = config.Load(platform::Utf8ToWide(path.string()).c_str());
  if (result != S_OK && result != E_FAIL) std::abort();
  // Runs one index past the end: that one must give null, and the ones before it must not.
  for (std::size_t index = 0; index <= config.GetLanguageCount(); ++index) {
    const auto* language = config.GetLanguage(index);
    if ((language == nullptr) != (index == config.GetLanguageCount())) std::abort();
    if (language != nullptr && (language->langId == 0 || language->code.size() > 8)) std::abort();
  }
  for (std::size_t index = 0; index < config.GetOSCount(); ++index)
    if (config.GetOSName(index).empty() || config.GetOSFolder(index).empty()) std::abort();
  std::vector<std::u16string> actions;
  for (std::size_t index = 0; index < config.GetDeviceCount(); ++index) {
    const auto* device = config.GetDevice(index);
    if (device == nullptr || device->section.empty() || device->modules.empty()) std::abort();
    for (const auto& module : device->modules) {
      config.GetModuleFile(index, module.id);
      config.GetModuleSelectionBit(index, module.id, 17);
      config.GetModuleSettingActions(index, module.id, actions);
    }
  }
  rollout::GetProductName(config);
  // The limit of 2559 follows from the rule below: 255 is not yet above 255, so it takes one more
  // digit, 255 * 10 + 9.
  rollout::CIPAddress address;
  // A part stops growing once it is above 255: it never wraps.
  if (config.GetIPAddress(address))
    for (DWORD part : address.Parts())
      if (part > 2559) std::abort();
  return 0;
}
