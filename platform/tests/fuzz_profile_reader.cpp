// Feeds arbitrary bytes to the profile reader as a file, then reads every section and key, and
// writes one key: nothing may crash, read out of bounds or grow without bound.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform_testing/temporary_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // In memory: every input is written and synced.
  const std::filesystem::path file =
      platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "fuzz.ini";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return 0;
  }
  const std::string name = file.string();

  std::vector<char> sections(4096);
  GetPrivateProfileSectionNamesA(sections.data(), static_cast<DWORD>(sections.size()), name.c_str());
  for (const char* section = sections.data(); *section; section += std::char_traits<char>::length(section) + 1) {
    std::vector<char> keys(256);  // small on purpose: the truncation paths run too
    GetPrivateProfileStringA(section, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), name.c_str());
    for (const char* key = keys.data(); *key; key += std::char_traits<char>::length(key) + 1) {
      char value[16];
      GetPrivateProfileStringA(section, key, "default", value, sizeof value, name.c_str());
      GetPrivateProfileIntA(section, key, 7, name.c_str());
    }
    std::vector<char> body(64);
    GetPrivateProfileSectionA(section, body.data(), static_cast<DWORD>(body.size()), name.c_str());
  }
  WCHAR wide[32];
  GetPrivateProfileStringW(u"Settings", u"Key", u"", wide, 32, std::u16string(file.u16string()).c_str());
  WritePrivateProfileStringA("Settings", "Key", "value", name.c_str());
  return 0;
}
