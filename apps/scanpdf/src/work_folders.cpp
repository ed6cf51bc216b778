/*
 * Sets up and looks after the program's working folders, and formats times as text.
 * CreateWorkFolders publishes the paths under a mutex and GetWorkFolders hands out copies; until
 * the first has succeeded, those copies hold default values. The writability check and the
 * cleaning work on whatever path they are given and do not use that record.
 */
#include "pagemill/work_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <system_error>

#include "platform/program_store.h"
#include "platform/text.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;

struct Folders {
  std::mutex mutex;
  WorkFolders folders;
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

std::u16string Format(const char* format, const std::tm& value) {
  char text[64];
  // strftime returns 0 when the text does not fit, which gives an empty string; the two formats
  // used here need 14 and 19 characters.
  const std::size_t n = std::strftime(text, sizeof text, format, &value);
  return platform::Utf8ToWide(std::string_view(text, n));
}

}  // namespace

bool CreateWorkFolders(const fs::path& programFolder) {
  try {
    // Filled locally and published in one step, so an exception halfway leaves the earlier paths
    // in force.
    WorkFolders made;
    made.work = platform::ProgramStoreFolder(programFolder / "work");
    made.save = platform::ProgramStoreFolder(programFolder / "work" / "save");
    made.preview = platform::ProgramStoreFolder(programFolder / "work" / "preview");
    // Only named here, not created like the other three.
    made.setting = programFolder / "setting";
    std::lock_guard lock(TheFolders().mutex);
    TheFolders().folders = made;
    return true;
  } catch (const std::exception&) {
    return false;  // shows up later as a failed download
  }
}

WorkFolders GetWorkFolders() {
  std::lock_guard lock(TheFolders().mutex);
  return TheFolders().folders;
}

bool CheckFolderWritable(const fs::path& path) {
  std::error_code error;
  const fs::path folder = fs::is_directory(path, error) ? path : path.parent_path();
  if (folder.empty()) return false;
  const std::string stamp = platform::WideToUtf8(FormatCompactTime(std::time(nullptr)));
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = stamp;
    // Sixteen names are tried, the bare stamp and then stamp-1 to stamp-15; only a name already
    // taken leads to the next.
    if (attempt != 0) name.append("-").append(std::to_string(attempt));
    const fs::path probe = folder / name.append(".tvn");
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // someone else's file: left alone
      return false;
    }
    ::close(fd);
    return ::unlink(probe.c_str()) == 0;
  }
  return false;
}

bool CleanFolder(const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  // A link to a folder is refused too, as symlink_status does not follow it.
  if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
  fs::directory_iterator it(folder, error), end;
  if (error) return false;
  for (; it != end; it.increment(error)) {
    if (error) return false;
    // symlink_status: a link is an entry to delete, never a folder to walk into.
    if (fs::is_directory(it->symlink_status(error)))
      CleanFolder(it->path());
    else
      fs::remove(it->path(), error);  // one that cannot go stays
  }
  // True even if entries stayed: subfolders are emptied but not removed, and the results of
  // cleaning them are not looked at.
  return true;
}

std::u16string FormatCompactTime(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return {};
  return Format("%Y%m%d%H%M%S", local);
}

std::u16string FormatDisplayTime(const DisplayDate& date) {
  switch (date.status) {
    case DisplayDate::Status::kNull:
      return {};
    case DisplayDate::Status::kInvalid:
      return u"Invalid DateTime";
    case DisplayDate::Status::kValid:
      break;
  }
  // Reached only for kValid; the other states return before date.value is read.
  return Format("%Y/%m/%d %H:%M:%S", date.value);
}

}  // namespace pagemill
