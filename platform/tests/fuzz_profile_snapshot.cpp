// Feeds arbitrary bytes as a profile file to the snapshot and to the Windows-named reads: every
// section and key the file lists must get the same answer from both.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/profile_snapshot.h"
#include "platform_testing/temporary_root.h"

namespace {

// Splits a list in which a NUL ends each item and an empty item ends the list: "a\0bc\0\0" gives
// "a" and "bc". The zero fill behind the list is therefore not taken for items.
std::vector<std::u16string> Items(const std::u16string& list) {
  std::vector<std::u16string> items;
  for (std::size_t at = 0; at < list.size() && list[at] != u'\0';) {
    const std::size_t end = list.find(u'\0', at);
    items.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return items;
}

// A list read whole: the buffer grows while the answer is cut.
template <class Read>
std::u16string List(Read read) {
  for (DWORD size = 1024;; size *= 4) {
    std::u16string buffer(size, u'\0');
    // The profile functions return size - 2 for a list that was cut, so 1022 from a buffer of 1024
    // leads to another read with 4096. A whole list of just that length is merely read once more.
    if (read(buffer.data(), size) != size - 2) return buffer;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file =
      platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory) / "snapshot.ini";
  {
    // The block closes the stream, so the bytes are in the file before anything below reads it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return 0;
  }
  const std::u16string name = file.u16string();
  const platform::ProfileSnapshot snapshot(name);
  const auto sections =
      Items(List([&](WCHAR* out, DWORD n) { return GetPrivateProfileSectionNamesW(out, n, name.c_str()); }));
  for (const std::u16string& section : sections) {
    const auto entries = Items(
        List([&](WCHAR* out, DWORD n) { return GetPrivateProfileSectionW(section.c_str(), out, n, name.c_str()); }));
    if (snapshot.SectionEntries(section) != entries) std::abort();
    const auto keys = Items(List([&](WCHAR* out, DWORD n) {
      return GetPrivateProfileStringW(section.c_str(), nullptr, u"", out, n, name.c_str());
    }));
    for (const std::u16string& key : keys) {
      std::u16string value(4096, u'\0');
      // The default \x1f stands for a missing value, and value_or below gives the snapshot's empty
      // answer the same mark.
      const DWORD length =
          GetPrivateProfileStringW(section.c_str(), key.c_str(), u"\x1f", value.data(), 4096, name.c_str());
      value.resize(length);
      // A length of 4095 fills the buffer up to its terminator and may be a cut value, so it is
      // not compared.
      if (length < 4095 && snapshot.Value(section, key).value_or(u"\x1f") != value) std::abort();
      if (snapshot.Int(section, key, 7) != GetPrivateProfileIntW(section.c_str(), key.c_str(), 7, name.c_str()))
        std::abort();
    }
  }
  return 0;
}
