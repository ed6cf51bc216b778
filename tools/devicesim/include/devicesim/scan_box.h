#pragma once

// The device's scan box: folders (some protected by a four-digit box password, some holding
// sub-folders) with documents of page files. Tests and state files fill it; "/ScanBox.cgi" and
// "/loadimg.cgi" read and change it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devicesim {

// Entry attribute bits as the device reports them.
inline constexpr std::uint32_t kBoxShown = 0x01;
inline constexpr std::uint32_t kBoxDeletable = 0x02;
inline constexpr std::uint32_t kBoxRenamable = 0x04;
inline constexpr std::uint32_t kBoxProtected = 0x10;

// Result codes of the scan box commands.
inline constexpr int kBoxOk = 600;
inline constexpr int kBoxAuthenticationFailed = 807;
inline constexpr int kBoxNoSuchFile = 808;        // a listed or read entry is unknown
inline constexpr int kBoxInvalidString = 809;     // a new name or a page number the device cannot read
inline constexpr int kBoxNoSuchTarget = 810;      // the entry to change is unknown
inline constexpr int kBoxCannotDelete = 811;      // the entry's attribute forbids the change
inline constexpr std::size_t kBoxNameLimit = 16;  // characters of a folder or file name

struct BoxPage {
  std::string bytes;  // the page file as the device sends it
  int width = 0;      // pixels
  int height = 0;
  int xDpi = 0;
  int yDpi = 0;
};

struct BoxDocument {
  std::uint32_t fileId = 0;
  std::string name{};
  std::string timestamp = "2011/06/30 17:05:09";
  std::uint32_t attribute = kBoxShown | kBoxDeletable | kBoxRenamable;
  int imageFormat = 0;  // 0 black-and-white TIFF pages, otherwise colour JPEG pages (as listed)
  std::vector<BoxPage> pages{};
  std::optional<int> listedPages{};  // PAGES of the listing when it differs from the pages kept
};

struct BoxFolder {
  std::uint32_t folderId = 0;
  std::string name{};
  std::uint32_t attribute = kBoxShown | kBoxRenamable;
  std::string password{};  // the box password; checked when the attribute has kBoxProtected
  std::vector<BoxFolder> folders{};
  std::vector<BoxDocument> documents{};
};

struct ScanBox {
  std::string rootName;  // ROOTNAME of the root listing; none when empty
  std::vector<BoxFolder> folders{};

  // The folder of that id at any depth, or nullptr.
  BoxFolder* FindFolder(std::uint32_t folderId);
  // The document of that file id and the folder holding it, or nullptr.
  BoxDocument* FindDocument(std::uint32_t fileId, BoxFolder** holder = nullptr);
};

// The refusal of a command on `folder` for the password it carried: kBoxOk when the folder is
// open or the password matches, else kBoxAuthenticationFailed.
int CheckBoxPassword(const BoxFolder& folder, const std::optional<std::string>& password);
// The page of a file id (hexadecimal) and page number (decimal, from 1), or nullptr;
// `imageFormat` gets its document's format.
const BoxPage* FindBoxPage(ScanBox& box, std::string_view fileId, std::string_view pageNumber,
                           int* imageFormat = nullptr);
// Whether a page number (PAGE, PAGENUMBER) is written in decimal, as the device reads it.
bool IsBoxPageNumber(std::string_view text);
// kBoxOk when a device keeps `name` as a folder or file name (1 to 16 characters), else
// kBoxInvalidString.
int CheckBoxName(std::string_view name);

}  // namespace devicesim
