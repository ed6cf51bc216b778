/*
 * Keeps one private temporary folder for downloaded page files and remembers which page file is
 * current. CreateTemporaryFolder must succeed before GetBoxFile can work; GetBoxFile then takes a
 * page from the folder or has the installed fetch function write it there. Deleting the folder
 * also resets the current page and the current bitmap.
 */
#include "twain_datasource/page_cache.h"

#include <sys/stat.h>

#include <cstdio>
#include <system_error>

#include "platform/paths.h"
#include "twain_datasource/page_bitmap.h"
#include "twain_datasource/pending_error.h"

namespace tavds {
namespace {

std::filesystem::path g_folder;
std::filesystem::path g_currentPageFile;
PageFetch g_fetch = nullptr;

}  // namespace

bool CreateTemporaryFolder() {
  DeleteTemporaryFolder();
  std::filesystem::path name;
  if (GetTempFileName(platform::KnownFolder(platform::Folder::Temp), "Qel", 0, name) == 0) return false;
  std::error_code ignored;
  // A file left under the chosen name would make mkdir fail, so it goes first.
  std::filesystem::remove(name, ignored);
  // mkdir fails when anything took the name meanwhile, so the folder is always our own.
  if (::mkdir(name.c_str(), 0700) != 0) return false;
  g_folder = name;
  return true;
}

void DeleteTemporaryFolder() {
  if (g_folder.empty()) return;
  // remove_all removes links themselves, never what they point at.
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
  g_folder.clear();
  g_currentPageFile.clear();
  ForgetCurrentBitmap();  // its file went with the folder
}

const std::filesystem::path& TemporaryFolder() { return g_folder; }

std::filesystem::path BoxPageImageFile(DWORD fileId, int page) {
  char name[32];
  // File id 26 and page 3 give 0000001A_3.img, so two pages never share a name.
  std::snprintf(name, sizeof name, "%08X_%d.img", static_cast<unsigned>(fileId), page);
  return g_folder / name;
}

std::filesystem::path PageBitmapFile(const std::filesystem::path& pageFile, int pageInFile) {
  char suffix[16];
  // Page 1 of 0000001A_3.img becomes 0000001A_3.img~0001.bmp in the same folder.
  std::snprintf(suffix, sizeof suffix, "~%04d.bmp", pageInFile);
  return pageFile.string() + suffix;
}

void SetPageFetch(PageFetch fetch) { g_fetch = fetch; }

bool GetBoxFile(DWORD fileId, int page) {
  if (g_folder.empty()) return false;
  const std::filesystem::path path = BoxPageImageFile(fileId, page);
  std::error_code error;
  // A file already there counts as a finished download, which is why a failed fetch removes
  // whatever it wrote.
  if (std::filesystem::is_regular_file(path, error)) {
    g_currentPageFile = path;
    return true;
  }
  if (g_fetch == nullptr) {
    SetPendingError(339);
    ReportPendingError();
    return false;
  }
  if (!g_fetch(fileId, page, path.string())) {
    std::filesystem::remove(path, error);
    return false;
  }
  g_currentPageFile = path;
  return true;
}

const std::filesystem::path& CurrentPageFile() { return g_currentPageFile; }
void ForgetCurrentPageFile() { g_currentPageFile.clear(); }

}  // namespace tavds
