// The port tool's reader of portwright.ini, fed arbitrary files: it answers with settings or
// raises one of its own exceptions, nothing else; the settings found are completed for a host.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "platform_testing/temporary_root.h"
#include "port_config.h"
#include "portwright_exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path =
      platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "portwright.ini";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    QelPortwright::PortConfig::manager_factory_with_ini_file factory(platform::Utf8ToWide(path.string()));
    const auto settings = factory.create();
    for (const char16_t* model : {u"AB12V1", u"DEFAULT", u"Generic Printer"})
      if (settings->has_config(model)) settings->port_setting(model, u"127.0.0.1");
  } catch (const QelPortwright::exception&) {
  } catch (const Orrin::exception&) {
  }
  return 0;
}
