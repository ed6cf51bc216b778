// One module line of setting.ini on arbitrary text: the bytes are UTF-8 "key=value", expanded
// from a small substitution table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/text.h"
#include "platform_testing/temporary_root.h"
#include "rollout/config_file_handler.h"

namespace {

const rollout::CConfigFileHandler& Config() {
  static rollout::CConfigFileHandler* config = [] {
    const auto path = platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "strings.ini";
    std::ofstream(path) << "[Strings]\nA=%B%\nB=x\nPC={0}\nEMPTY=\nQ=\"q;q,q\"\n";
    auto* loaded = new rollout::CConfigFileHandler;
    loaded->Load(platform::Utf8ToWide(path.string()).c_str());  // fails at [Language]: only the table
    return loaded;
  }();
  return *config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string line = platform::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  const std::size_t equals = line.find(u'=');
  const std::u16string key = line.substr(0, equals);
  const std::u16string value = equals == std::u16string::npos ? u"" : line.substr(equals + 1);
  const rollout::CConfigFileHandler::Module module = Config().ParseModuleLine(key, value);
  if (module.id < 0) std::abort();
  // Expansion only ever inserts the table's values: a line without "%" is split, never grown.
  if (value.find(u'%') == std::u16string::npos && module.file.size() > value.size()) std::abort();
  return 0;
}
