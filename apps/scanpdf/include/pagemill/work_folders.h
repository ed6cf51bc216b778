#pragma once

// Pagemill's folders beside the program and its file utilities. The work folders ("work",
// "work/save" for the pages of a save, "work/preview" for the preview's) are made in the user's
// twin of the program's folder (platform/program_store.h); the setting folder is named by the
// program's own path, which the settings file maps to the twin itself so reads fall back.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace pagemill {

struct WorkFolders {
  std::filesystem::path work;
  std::filesystem::path save;
  std::filesystem::path preview;
  std::filesystem::path setting;
};

// Sets the process-wide folders for the program in `programFolder` and makes the work folders;
// false (nothing set) when they cannot be made.
bool CreateWorkFolders(const std::filesystem::path& programFolder);
WorkFolders GetWorkFolders();

// Whether a file can be made in `path` (a folder, or a file whose folder is meant). The probe
// "<folder>/<FormatCompactTime(now)>.tvn" is made exclusively and only it is deleted: a file of
// that name that was there stays, and the probe takes the next free name ("...-1.tvn" ...).
bool CheckFolderWritable(const std::filesystem::path& path);

// Deletes every file in the folder and its subfolders, keeping the subfolders (empty). Refuses an
// empty path and a folder that is a link; a link inside is deleted, never followed. False when
// the folder cannot be read.
bool CleanFolder(const std::filesystem::path& folder);

// "%Y%m%d%H%M%S" of `time` in local time; empty when it cannot be converted.
std::u16string FormatCompactTime(std::time_t time);

// A date value as the program's lists hold it: none (null), one that cannot be a date (invalid),
// or a local date and time.
struct DisplayDate {
  enum class Status { kValid, kNull, kInvalid };
  Status status = Status::kNull;
  std::tm value{};
};
// "%Y/%m/%d %H:%M:%S" (2011/06/30 17:05:09); empty for a null date, "Invalid DateTime" for an
// invalid one.
std::u16string FormatDisplayTime(const DisplayDate& date);

}  // namespace pagemill
