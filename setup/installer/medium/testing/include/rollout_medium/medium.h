#pragma once

// The installer's test medium (build/medium, made by the target rollout_test_medium) for tests of
// the engine and the wizard: copied to a fresh platform root, with the device's RAW port written
// where the port tool reads it.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform_testing/fresh_root.h"

namespace rollout_testing {

// The medium's one model, its folder and the name its printer driver installs under.
inline constexpr char16_t kMediumModel[] = u"QX7100";
inline constexpr char kMediumModelFolder[] = "QX7100";
inline constexpr char16_t kMediumDriver[] = u"KVO QX7100/7150 GDI";
// The printer of module 1 after its setting actions renamed it.
inline constexpr char16_t kMediumPrinter[] = u"QX7100 Network";
// The product codes of the packages of modules 1, 6, 11, 12 and 14.
inline constexpr char16_t kGdiProductCode[] = u"{8F3C1A20-7100-4A01-9E10-000000000001}";
inline constexpr char16_t kUsbProductCode[] = u"{8F3C1A20-7100-4A01-9E10-000000000006}";
inline constexpr char16_t kWatchpostProductCode[] = u"{8F3C1A20-7100-4A01-9E10-000000000014}";

// The medium as the build made it; tests copy it rather than change it.
inline std::filesystem::path BuiltMedium() { return ROLLOUT_TEST_MEDIUM; }

// A copy of the medium at `target` (the test root's "medium" folder by default), its variants left
// out: UseVariant takes them from the built medium.
inline std::filesystem::path CopyMedium(const std::filesystem::path& target = platform_testing::CurrentRoot() /
                                                                              "medium") {
  std::filesystem::remove_all(target);
  std::filesystem::create_directories(target);
  for (const auto& entry : std::filesystem::directory_iterator(BuiltMedium()))
    if (entry.path().filename() != "Variants")
      std::filesystem::copy(entry.path(), target / entry.path().filename(), std::filesystem::copy_options::recursive);
  return target;
}

// The folder of a catalogue key's packages ("GDI", "WATCHPOST" ...) on a copied medium.
inline std::filesystem::path PackageFolder(const std::filesystem::path& medium, const std::string& key) {
  return medium / "Package" / "Common" / kMediumModelFolder / key;
}

// Puts the package of a variant of the built medium ("gdi-newer", "gdi-failing",
// "gdi-failing-update", "watchpost-reboot") in place of the package of `key` it stands for on a copied medium; the
// files beside the package stay as the test left them.
inline void UseVariant(const std::filesystem::path& medium, const std::string& variant, const std::string& key) {
  for (const auto& entry : std::filesystem::directory_iterator(BuiltMedium() / "Variants" / variant))
    if (entry.path().extension() == ".msi")
      std::filesystem::copy_file(entry.path(), PackageFolder(medium, key) / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

// Has every portwright.ini of a copied medium send to `port` on the device: its PORTNUMBER lines
// are rewritten, the rest is kept.
inline void WriteRawPort(const std::filesystem::path& medium, int port) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(medium)) {
    if (entry.path().filename() != "portwright.ini") continue;
    std::string text;
    {
      std::ifstream in(entry.path(), std::ios::binary);
      for (std::string line; std::getline(in, line);) {
        if (line.starts_with("PORTNUMBER=")) line = "PORTNUMBER=" + std::to_string(port) + "\r";
        text += line + "\n";
      }
    }
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
  }
}

}  // namespace rollout_testing
