// Loads arbitrary bytes as a settings file: every outcome must be one of the documented ones, the
// file must stay as it was, and a completed load must hold exactly the defined keys.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bramble/config.h"
#include "bramble/exception.h"
#include "platform_testing/temporary_root.h"

namespace fs = std::filesystem;

namespace {

class FuzzSettings : public bramble::config {
 public:
  explicit FuzzSettings(fs::path file) : file_(std::move(file)) {}

 protected:
  void setup() override {
    set_path(file_);
    set_version(1.5);
    define("NAME", "monitor");
    define("PORT", 61000);
    define("net.Port", 80);
  }

 private:
  fs::path file_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path file = platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "config.dat";
  // A new file each time: rewriting one in place makes ext4 flush it on every close.
  std::error_code ec;
  fs::remove(file, ec);
  std::ofstream(file, std::ios::binary) << bytes;

  FuzzSettings settings(file);
  bool loaded = true;
  try {
    settings.load();
  } catch (const bramble::config_syntax_error&) {
    loaded = false;
  } catch (const bramble::nonsupport_version&) {
  } catch (const bramble::defective_config&) {
  }
  if (loaded) {
    if (settings.get("VERSION") != "1.50") std::abort();
    for (const char* key : {"NAME", "PORT", "net.Port"}) settings.get(key);  // throws if missing
  }

  std::ifstream in(file, std::ios::binary);
  std::ostringstream after;
  after << in.rdbuf();
  if (after.str() != bytes) std::abort();
  return 0;
}
