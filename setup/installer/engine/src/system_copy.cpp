// Suite files copied from the media into the system folder.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "path_text.h"
#include "platform/atomic_file.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "rollout/file_manager.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Windows' read-only attribute: no write permission for the owner.
bool IsReadOnly(const fs::path& path) {
  std::error_code error;
  return (fs::status(path, error).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// The source's bytes into a sibling of the target renamed over it, with the source's mode for a
// new target and the source's last-write time. A read-only target is refused.
bool CopyOver(const fs::path& source, const fs::path& target) {
  std::error_code error;
  if (fs::exists(target, error) && IsReadOnly(target)) return false;
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  const auto mode = static_cast<unsigned>(fs::status(source, error).permissions() & fs::perms::mask);
  platform::AtomicFileWriter writer(target, {.mode = mode});
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    if (in.gcount() > 0 && writer.Write(std::string_view(buffer, static_cast<std::size_t>(in.gcount())))) return false;
  }
  if (in.bad() || writer.Commit()) return false;
  fs::last_write_time(target, fs::last_write_time(source, error), error);
  return true;
}

// A name's file as the platform names it.
std::u16string PlatformName(const std::u16string& name) {
  return platform::Utf8ToWide(platform::MapModuleFileName(platform::WideToUtf8(name)));
}

}  // namespace

std::u16string GetSystemFolder() {
  try {
    return TextOf(platform::KnownFolder(platform::Folder::System));
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

std::u16string GetSystemFolder32() { return GetSystemFolder(); }

bool CopyFileIfNewer(const std::u16string& source, const std::u16string& target, bool /*noRedirection*/) {
  if (source.empty() || target.empty()) return false;
  const fs::path from = PathOf(source), to = PathOf(target);
  std::error_code error;
  if (!fs::is_regular_file(from, error)) return false;
  if (fs::exists(to, error) && !IsReadOnly(to)) {
    const auto sourceTime = fs::last_write_time(from, error);
    const auto targetTime = fs::last_write_time(to, error);
    if (error || sourceTime <= targetTime) return !error;
  }
  return CopyOver(from, to);
}

bool CInstallerFileManager::CopyUtilitiesToSystem(const std::vector<std::u16string>& names) {
  const std::u16string folder = GetSystemFolder32();
  if (folder.empty()) return false;
  const std::u16string codec = GetCodecLibraryName();
  bool all = true;
  for (const std::u16string& name : names) {
    const std::u16string source = FindUtilityFile(name);
    const std::u16string file = PlatformName(name);
    all = !source.empty() && CopyFileIfNewer(source, folder + u'/' + file, false) && all;
    if (name != codec) continue;
    // The codec library refuses to work without its settings file beside it.
    const std::u16string settings = Prefix() + u"codec.ini";
    const std::u16string sourceFolder = source.substr(0, source.rfind(u'/') + 1);
    all = !source.empty() && CopyFileIfNewer(sourceFolder + settings, folder + u'/' + settings, false) && all;
  }
  return all;
}

bool CInstallerFileManager::CopySearchProgram() {
  return CopyUtilitiesToSystem({GetSearchProgramName(), GetCommandLibraryName(), GetCodecLibraryName()});
}

bool CInstallerFileManager::CopyCommandLibraries() {
  return CopyUtilitiesToSystem({GetCommandLibraryName(), GetCodecLibraryName()});
}

bool CInstallerFileManager::CopyCommonResource(std::u16string& target) {
  target.clear();
  const std::u16string folder = GetSystemFolder();
  if (folder.empty()) return false;
  const std::u16string name = GetCommonResourceName();
  const std::u16string source = FindUtilityFile(name);
  if (!source.empty()) {
    target = folder + u'/' + PlatformName(name);
    CopyFileIfNewer(source, target, true);
  }
  return true;
}

}  // namespace rollout
