#pragma once

// The scan box sections of the state file:
//
//   [scanbox]
//   root = Box                     ROOTNAME of the root listing
//   [folder 2A]                    folder id in hexadecimal
//   name = Locked
//   attribute = 11                 hexadecimal (default 5: shown, renamable)
//   password = 1234                the box password
//   parent = 10                    a sub-folder of that folder (default: of the root)
//   [document ABC]                 file id in hexadecimal
//   folder = 2A                    the folder holding it (required)
//   name = Doc1
//   timestamp = 2011/06/30 17:05:09
//   attribute = 7                  hexadecimal (default 7: shown, deletable, renamable)
//   format = 0                     0 TIFF pages, 1 JPEG pages (any other number is listed as is)
//   pages = 3                      PAGES of the listing (default: the number of page keys)
//   page1 = 100 200 300 300 4D4D002A...   width height xdpi ydpi, then the page file in hex
//   page2 = picture scan.png mmr 300      a page made from a PNG picture (beside the state file)
//                                         coded mh, mr, mmr, jbig or jpeg, at that dpi
//
// Errors are texts for the state file's parser to report with the line.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/scan_box.h"

namespace devicesim {

class ScanBoxSections {
 public:
  // `folder`: where pictures named by pages are found; without one, picture pages are refused.
  explicit ScanBoxSections(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}
  // Whether `kind` names a scan box section.
  static bool IsSection(std::string_view kind);
  // Each returns an error text, empty when all is well.
  std::string Open(std::string_view kind, std::string_view name);
  std::string Set(const std::string& key, const std::string& value);
  // The box the sections describe, folders and documents in the order of the file.
  std::string Build(ScanBox& box) const;

 private:
  struct FolderSection {
    BoxFolder folder;
    std::optional<std::uint32_t> parent;
  };
  struct DocumentSection {
    BoxDocument document;
    std::optional<std::uint32_t> folder;
    std::map<int, BoxPage> pages;
  };
  enum class Kind { None, Root, Folder, Document };

  std::string SetFolderKey(const std::string& key, const std::string& value);
  std::string SetDocumentKey(const std::string& key, const std::string& value);

  std::filesystem::path folder_;
  Kind kind_ = Kind::None;
  std::string rootName_;
  std::vector<FolderSection> folders_;
  std::vector<DocumentSection> documents_;
};

}  // namespace devicesim
