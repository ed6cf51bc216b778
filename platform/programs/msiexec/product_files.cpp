/*
 * Names and reads the files kept for each product, all in one folder and told apart by product
 * code and suffix. Every path is built through InstallerFolder, which creates that folder when
 * needed, so even asking for a path can touch the disk.
 */
#include "product_files.h"

#include <sstream>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace msiexec {
namespace {

namespace fs = std::filesystem;

}  // namespace

fs::path KeptPath(const std::u16string& productCode, Kept kind) {
  const char* suffix = kind == Kept::Files       ? ".files"
                       : kind == Kept::Shortcuts ? ".shortcuts"
                       : kind == Kept::Registry  ? ".registry"
                                                 : ".folders";
  return InstallerFolder() / (platform::WideToUtf8(productCode) + suffix);
}

fs::path InstallerFolder() {
  const fs::path folder = platform::Root() / "Windows" / "Installer";
  std::error_code error;
  fs::create_directories(folder, error);  // a folder that cannot be made fails the writes into it
  return folder;
}

fs::path CachedPackage(const std::u16string& productCode) {
  return InstallerFolder() / (platform::WideToUtf8(productCode) + ".msi");
}

std::vector<std::string> ReadKept(const std::u16string& productCode, Kept kind) {
  std::vector<std::string> entries;
  std::string text;
  // A true result is an error; it reads as an empty list.
  if (platform::ReadWholeFile(KeptPath(productCode, kind), text)) return entries;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) entries.push_back(line);
  return entries;
}

std::string KeptText(const std::vector<std::string>& entries) {
  std::string text;
  // An entry must hold no line break, or ReadKept would return it as two; empty entries are
  // dropped there.
  for (const std::string& entry : entries) text += entry + '\n';
  return text;
}

}  // namespace msiexec
