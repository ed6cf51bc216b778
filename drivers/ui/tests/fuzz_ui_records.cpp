// Feeds arbitrary bytes as a stored "RegistUserInfo" value and as a DEVMODE handed in by an
// application to the interface DLL's readers: nothing may crash or read beyond the bytes, a
// refused DEVMODE stays as it was, and an accepted one is accepted again unchanged.
#include <cstdint>
#include <cstring>
#include <vector>

#include "build_column.h"
#include "devmode.h"
#include "platform_testing/temporary_root.h"
#include "regist_user.h"

namespace {

template <class Devmode>
void CheckDevmode(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(Devmode)) return;
  auto devmode = std::make_unique<Devmode>();
  std::memcpy(devmode.get(), data, sizeof(Devmode));
  const Devmode before = *devmode;
  if (!qx71xpui::ValidateDevmode(*devmode)) {
    if (std::memcmp(&before, devmode.get(), sizeof before) != 0) __builtin_trap();
    return;
  }
  const Devmode repaired = *devmode;
  if (!qx71xpui::ValidateDevmode(*devmode) || std::memcmp(&repaired, devmode.get(), sizeof repaired) != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
  const std::vector<BYTE> bytes(data, data + size);
  for (const auto& entry : qx71xpui::ParseRegistUserInfo(bytes))
    if (entry.Key[259] != 0) __builtin_trap();
  qx71xpui::SelectBuild(qx71xpui::UiBuild::Printer);
  CheckDevmode<driverrecord::DriverDevmode>(data, size);
  qx71xpui::SelectBuild(qx71xpui::UiBuild::Fax);
  CheckDevmode<driverrecord::fax::DriverDevmode>(data, size);
  return 0;
}
