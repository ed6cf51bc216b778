// The settings file of the device monitor, fed arbitrary config.dat files: a load either gives
// values within their limits or fails with one of the documented failures.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "System/ConfigSnapshot.h"
#include "UI/Config.h"
#include "bramble/config.h"
#include "platform/text.h"
#include "platform_testing/temporary_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
  const std::filesystem::path path = platform::WideToUtf8(Watchpost::GetDataDir() + u"config.dat");
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Watchpost::Config config;
  try {
    config.Load();
  } catch (const Watchpost::Config::InvalidSetting&) {
    return 0;
  } catch (const bramble::exception&) {
    return 0;
  } catch (const bramble::config_syntax_error&) {
    return 0;
  }
  if (config.GetEntryMax() < 1 || config.GetPort() < 1 || config.GetPort() > 65535 ||
      config.GetSubscribeWaitLimit() < 0)
    __builtin_trap();
  return 0;
}
