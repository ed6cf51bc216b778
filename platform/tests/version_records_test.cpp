// The version records of the build: every delivered module and program carries one, read from its
// file without loading it; the programs with versions of their own carry theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/version_resource.h"

namespace {

namespace fs = std::filesystem;

// The block of the file, read as from a file that is not loaded.
std::optional<std::string> Block(const fs::path& file) {
  const std::u16string name = platform::Utf8ToWide(file.string());
  const DWORD size = GetFileVersionInfoSizeW(name.c_str(), nullptr);
  // A size of 0 is how the call reports that the file has no record; the caller gets nullopt
  // rather than an empty block.
  if (size == 0) return std::nullopt;
  std::string block(size, '\0');
  if (!GetFileVersionInfoW(name.c_str(), 0, size, block.data())) return std::nullopt;
  return block;
}

// Looks up one string by the path \StringFileInfo\, eight hex digits, a backslash and the name.
// The digits are the language followed by the code page, taken from the record's own translation.
// Gives nullopt when the record has no such string.
std::optional<std::u16string> String(const std::string& block, DWORD translation, const std::u16string& name) {
  // The prefix, the digits and the backslash take 25 of the 64 units and the NUL one, which leaves
  // 38 for the name.
  char16_t path[64];
  const std::string prefix = "\\StringFileInfo\\";
  std::u16string query = platform::Utf8ToWide(prefix);
  static const char kDigits[] = "0123456789ABCDEF";
  // The translation holds the language in its low word and the code page in its high word, while
  // the path wants the language first: 0x04B00409 becomes 0x040904B0.
  const DWORD swapped = (translation & 0xFFFF) << 16 | translation >> 16;
  // Takes the highest four bits first, so the digits come out in reading order and keep their
  // leading zeros.
  for (int shift = 28; shift >= 0; shift -= 4) query += char16_t(kDigits[(swapped >> shift) & 0xF]);
  query += u"\\" + name;
  std::copy(query.begin(), query.end(), path);
  path[query.size()] = 0;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path, &value, &length)) return std::nullopt;
  // The reported length counts the NUL, which does not belong to the text.
  return std::u16string(static_cast<const char16_t*>(value), length - 1);
}

// strings holds only the names that were found, so a missing string and an empty one remain
// different.
struct Version {
  DWORD translation;
  std::array<WORD, 4> fileVersion;
  std::map<std::u16string, std::u16string> strings;
};

// The translation has to be read before the strings, because String builds its path from it.
Version Read(const std::string& block, const std::vector<std::u16string>& names) {
  Version version{};
  void* value = nullptr;
  UINT length = 0;
  EXPECT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  // Copied out of the block, so the read does not depend on how the block is aligned.
  std::memcpy(&version.translation, value, 4);
  EXPECT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  VS_FIXEDFILEINFO fixed{};
  std::memcpy(&fixed, value, sizeof fixed);
  // Each DWORD packs two parts with the earlier one in its high word: 5.0.7601.17514 has 5 and 0
  // in MS, 7601 and 17514 in LS.
  version.fileVersion = {WORD(fixed.dwFileVersionMS >> 16), WORD(fixed.dwFileVersionMS),
                         WORD(fixed.dwFileVersionLS >> 16), WORD(fixed.dwFileVersionLS)};
  for (const std::u16string& name : names)
    if (auto text = String(block, version.translation, name)) version.strings[name] = *text;
  return version;
}

// DELIVERED_FILES names a text file with one path per line. If it cannot be opened the result is
// simply empty, which is why the callers check what they got before they rely on it.
std::vector<fs::path> DeliveredFiles() {
  std::vector<fs::path> files;
  std::ifstream list(DELIVERED_FILES);
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) files.emplace_back(line);
  return files;
}

TEST(VersionRecords, EveryDeliveredModuleAndProgramCarriesOne) {
  const std::vector<fs::path> files = DeliveredFiles();
  // Without a lower bound, an empty or cut-off list would let the loop below pass with little or
  // nothing tested.
  ASSERT_GT(files.size(), 30u);
  // These files do not follow the suite's version, so for them the loop goes no further than the
  // presence of a record.
  const std::set<std::string> ownVersions = {"Pagemill",
                                             "QX71xFax",
                                             "Leafwright",
                                             "Watchpost",
                                             "monitor_demo",
                                             "qx71xfax_test_browser",
                                             "qx71xfax_test_ie7",
                                             "qx71xfax_test_ie8",
                                             "platform_exit_code_helper",
                                             "msi.so"};
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    const std::optional<std::string> block = Block(file);
    // These two must stay without a record; gaining one is a failure here.
    if (name == "qx71xfax_test_browser" || name == "platform_echo_helper") {
      EXPECT_FALSE(block) << name << ": a test's program without a version";
      continue;
    }
    ASSERT_TRUE(block) << file;
    if (ownVersions.contains(name)) continue;
    const Version version = Read(*block, {u"FileVersion", u"ProductVersion", u"OriginalFilename"});
    // The low word 0x0409 is the language and the high word 0x04B0 is 1200, the code page.
    EXPECT_EQ(version.translation, 0x04B00409u) << name;
    // The at call throws when the record lacks the name, so a missing string fails the test
    // instead of comparing as empty.
    EXPECT_EQ(version.strings.at(u"FileVersion"), platform::Utf8ToWide(SUITE_VERSION)) << name;
    EXPECT_EQ(version.strings.at(u"ProductVersion"), platform::Utf8ToWide(SUITE_VERSION)) << name;
    EXPECT_EQ(version.strings.at(u"OriginalFilename"), platform::Utf8ToWide(name)) << name;
  }
}

TEST(VersionRecords, TheProgramsWithVersionsOfTheirOwnCarryThem) {
  // Every case is asked for all five names, and the maps are compared whole. A name left out of a
  // case's map is therefore a claim too: QX71xFax, for one, must have no CompanyName. Adding a
  // string to a program's record means adding it to its case.
  const std::vector<std::u16string> names = {u"CompanyName", u"FileDescription", u"FileVersion", u"LegalCopyright",
                                             u"ProductName"};
  const struct {
    const char* program;
    Version expected;
  } cases[] = {
      {"Pagemill",
       {0x04B00409,
        {1, 0, 0, 1},
        {{u"CompanyName", u"Tervane"},
         {u"FileDescription", u"Pagemill"},
         {u"FileVersion", u"1.0.0.1"},
         {u"LegalCopyright", u"Copyright (C) Tervane"},
         {u"ProductName", u"Pagemill"}}}},
      {"QX71xFax",
       {0x04B00409,
        {1, 0, 0, 1},
        {{u"FileDescription", u"Fax Transmission Dialog Application"},
         {u"FileVersion", u"1.0.0.1"},
         {u"LegalCopyright", u"Copyright (C) KVO"},
         {u"ProductName", u"QX71xFax"}}}},
      {"Watchpost",
       {0x04B00409, {1, 0, 0, 1}, {{u"FileVersion", u"1.0.0.1"}, {u"LegalCopyright", u"Copyright (C) 2026 Tervane"}}}},
      {"Leafwright",
       {0x04B00409,
        {2, 0, 2, 4},
        {{u"FileDescription", u"Fax cover page editor"},
         {u"FileVersion", u"2.0.2.4"},
         {u"LegalCopyright", u"Copyright (C) KVO"},
         {u"ProductName", u"Leafwright"}}}},
      // The Windows Installer engine's version, which the installer checks before it installs.
      {"msi.so", {0x04B00409, {5, 0, 7601, 17514}, {{u"FileVersion", u"5.0.7601.17514"}}}},
  };
  const std::vector<fs::path> files = DeliveredFiles();
  for (const auto& c : cases) {
    // Matched by file name alone, since the list gives whole paths that depend on where the build
    // lies.
    const auto file =
        std::find_if(files.begin(), files.end(), [&](const fs::path& f) { return f.filename() == c.program; });
    // Must stop the test here, because the iterator is dereferenced next.
    ASSERT_NE(file, files.end()) << c.program;
    const std::optional<std::string> block = Block(*file);
    ASSERT_TRUE(block) << c.program;
    const Version version = Read(*block, names);
    EXPECT_EQ(version.translation, c.expected.translation) << c.program;
    EXPECT_EQ(version.fileVersion, c.expected.fileVersion) << c.program;
    EXPECT_EQ(version.strings, c.expected.strings) << c.program;
  }
}

}  // namespace
