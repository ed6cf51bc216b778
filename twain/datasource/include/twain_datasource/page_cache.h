#pragma once

// The source dialog's temporary folder and the page files cached in it. The folder is made anew
// (mode 0700, never an existing one) in the platform's temporary folder when the dialog
// initialises and removed with everything in it when the dialog goes; the removal follows no
// links. A page file, once downloaded, is used again until the folder goes or a decode failure
// removes it.
#include <filesystem>
#include <string>

#include "platform/types.h"

namespace tavds {

// Removes a folder made before, then makes a new one; false (and no folder) on failure.
bool CreateTemporaryFolder();
void DeleteTemporaryFolder();
// Empty while there is none.
const std::filesystem::path& TemporaryFolder();

// "<folder>/%08X_%d.img" of a document's file id and 1-based page.
std::filesystem::path BoxPageImageFile(DWORD fileId, int page);
// "<page file>~%04d.bmp" of the page's number inside the page file.
std::filesystem::path PageBitmapFile(const std::filesystem::path& pageFile, int pageInFile);

// Fetches one page file from the device into `path`; on failure it has set and reported the
// pending error (or left it, for a cancelled fetch). The network source fetches over HTTP; the
// USB source installs its own fetch.
using PageFetch = bool (*)(DWORD fileId, int page, const std::string& path);
void SetPageFetch(PageFetch fetch);

// Makes the page's file the current page file, downloading it unless it is cached. A failed
// download removes what was written and returns false.
bool GetBoxFile(DWORD fileId, int page);
const std::filesystem::path& CurrentPageFile();
void ForgetCurrentPageFile();

}  // namespace tavds
