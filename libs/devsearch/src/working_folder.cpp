/*
 * Takes the first of three base folders that the platform can name and creates the settings
 * subfolder below it. Failure at either step is logged and thrown as ProcessException.
 */
#include "working_folder.h"

#include <system_error>

#include "findhawk_exceptions.h"
#include "findhawk_log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tavfhawk/findhawk_file.h"

namespace fs = std::filesystem;

namespace {

fs::path BaseFolder() {
  for (const platform::Folder folder :
       {platform::Folder::CommonAppData, platform::Folder::RoamingAppData, platform::Folder::Temp}) {
    try {
      fs::path path = platform::KnownFolder(folder);
      if (!path.empty()) return path;
    } catch (const std::exception&) {
      // The next folder in line.
    }
  }
  return {};
}

}  // namespace

fs::path FindhawkWorkingFolder() {
  const fs::path base = BaseFolder();
  if (base.empty()) {
    findhawk_log::ProcessError("FindhawkDLL", __LINE__);
    throw ProcessException("no folder for the settings file");
  }
  const fs::path folder = base / platform::WideToUtf8(findhawk::kWorkingSubfolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  // This test decides, not the result of the creation: a folder that already exists passes, and a
  // plain file of that name is refused.
  if (!fs::is_directory(folder, ec)) {
    findhawk_log::ProcessError("FindhawkDLL", __LINE__);
    throw ProcessException("cannot create " + folder.string());
  }
  return folder;
}
