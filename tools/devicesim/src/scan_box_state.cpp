/*
 * Reads a scan box from the sections of a state file and assembles it into a folder tree. Open
 * starts a section, Set fills the section opened last, and Build joins the collected folders and
 * documents once all sections are in. Folders and documents are kept in flat lists until then, so
 * a section may refer to a folder that comes later in the file. Every step reports failure as a
 * text, and an empty text means success.
 */
#include "devicesim/scan_box_state.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "devicesim/page_maker.h"
#include "platform/atomic_file.h"

namespace devicesim {
namespace {

constexpr int kMaxPages = 999;

// Hexadecimal without a prefix, up to 32 bits: "1F" gives 31, while "0x1F" fails because the parse
// stops at the x and the whole text must be used.
std::optional<std::uint32_t> ParseHex(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The parse itself accepts a minus sign, so negative values are refused separately; a number too
// large for an int fails as well.
std::optional<int> ParseCount(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// "W H XDPI YDPI HEX": the page, or nothing when a field is missing or malformed.
std::optional<BoxPage> ParsePage(const std::string& value) {
  std::istringstream fields(value);
  std::string width, height, xDpi, yDpi, hex, extra;
  // A sixth field makes the line malformed, and so does an odd number of hex digits, since each
  // pair makes one byte: "00FF" gives two bytes.
  if (!(fields >> width >> height >> xDpi >> yDpi >> hex) || (fields >> extra) || hex.size() % 2 != 0)
    return std::nullopt;
  const auto w = ParseCount(width), h = ParseCount(height), x = ParseCount(xDpi), y = ParseCount(yDpi);
  if (!w || !h || !x || !y) return std::nullopt;
  BoxPage page{{}, *w, *h, *x, *y};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto byte = ParseHex(std::string_view(hex).substr(i, 2));
    if (!byte) return std::nullopt;
    page.bytes.push_back(static_cast<char>(*byte));
  }
  return page;
}

// "picture FILE CODING DPI": the page the page maker makes of the picture; an error text when it
// cannot.
std::string PicturePage(const std::filesystem::path& folder, const std::string& value, BoxPage& page) {
  // The file is looked up relative to the state file's folder. The one dpi value is used for both
  // directions.
  std::istringstream fields(value);
  std::string word, file, coding, dpiText, extra;
  fields >> word >> file >> coding >> dpiText;
  const auto dpi = ParseCount(dpiText);
  // The stream's state is checked before trying for an extra field, because that attempt fails on
  // a well-formed line and would make it look broken.
  if (fields.fail() || (fields >> extra) || !dpi || *dpi < 1 || *dpi > 65535)
    return "picture pages must be: picture file.png mh|mr|mmr|jbig|jpeg dpi";
  if (folder.empty()) return "picture pages need the state file's folder";
  std::string png;
  const std::filesystem::path path = folder / file;
  if (const std::error_code error = platform::ReadWholeFile(path, png)) return path.string() + ": " + error.message();
  static const std::pair<const char*, PageCoding> kCodings[] = {
      {"mh", PageCoding::Mh}, {"mr", PageCoding::Mr}, {"mmr", PageCoding::Mmr}, {"jbig", PageCoding::Jbig}};
  try {
    const Picture picture = ReadPngPicture(png);
    page = BoxPage{{}, static_cast<int>(picture.width), static_cast<int>(picture.height), *dpi, *dpi};
    // JPEG pages are made from the picture as read, while the other codings are made from its
    // black and white version and stored as TIFF.
    if (coding == "jpeg") {
      page.bytes = MakeJpegPage(picture, *dpi);
      return {};
    }
    for (const auto& [name, each] : kCodings)
      if (coding == name) {
        const auto resolution = static_cast<float>(*dpi);
        page.bytes = MakeTiffPage(BlackAndWhite(picture),
                                  {.coding = each, .xResolution = resolution, .yResolution = resolution});
        return {};
      }
  } catch (const std::runtime_error& failure) {
    return path.string() + ": " + failure.what();
  }
  // Reached only after the picture was read, so an unreadable file is reported before an unknown
  // coding.
  return "unknown page coding " + coding;
}

}  // namespace

// Callers need this test before Open, which takes each kind other than scanbox and folder to be a
// document.
bool ScanBoxSections::IsSection(std::string_view kind) {
  return kind == "scanbox" || kind == "folder" || kind == "document";
}

std::string ScanBoxSections::Open(std::string_view kind, std::string_view name) {
  if (kind == "scanbox") {
    if (!name.empty()) return "[scanbox] takes no name";
    kind_ = Kind::Root;
    return {};
  }
  // Ids are compared as numbers, so "1f" and "01F" are the same id and the second is refused.
  // Folders and documents are checked in separate lists and may share an id.
  const auto id = ParseHex(name);
  if (!id || *id == 0) return "[" + std::string(kind) + "] needs a hexadecimal id other than 0";
  if (kind == "folder") {
    for (const FolderSection& each : folders_)
      if (each.folder.folderId == *id) return "folder " + std::string(name) + " given twice";
    // Without a parent key the parent stays unset, which makes this a top-level folder in Build.
    folders_.push_back(FolderSection{BoxFolder{.folderId = *id}, std::nullopt});
    kind_ = Kind::Folder;
  } else {
    for (const DocumentSection& each : documents_)
      if (each.document.fileId == *id) return "document " + std::string(name) + " given twice";
    documents_.push_back(DocumentSection{BoxDocument{.fileId = *id}, std::nullopt, {}});
    kind_ = Kind::Document;
  }
  return {};
}

// The section opened last decides which keys are valid. Before the first successful Open the kind
// is None and each key is refused.
std::string ScanBoxSections::Set(const std::string& key, const std::string& value) {
  switch (kind_) {
    case Kind::Root:
      if (key != "root") return "unknown scanbox key " + key;
      rootName_ = value;
      return {};
    case Kind::Folder:
      return SetFolderKey(key, value);
    case Kind::Document:
      return SetDocumentKey(key, value);
    case Kind::None:
      break;
  }
  return "key outside a scan box section";
}

std::string ScanBoxSections::SetFolderKey(const std::string& key, const std::string& value) {
  // The list cannot be empty here, because Open sets the folder kind only after adding a folder.
  FolderSection& section = folders_.back();
  if (key == "name") {
    section.folder.name = value;
  } else if (key == "password") {
    section.folder.password = value;
  } else if (key == "attribute" || key == "parent") {
    // Only the chosen side of the assignment below is evaluated, so an attribute key does not
    // create a parent by accident.
    const auto number = ParseHex(value);
    if (!number) return key + " must be hexadecimal";
    (key == "attribute" ? section.folder.attribute : section.parent.emplace()) = *number;
  } else {
    return "unknown folder key " + key;
  }
  return {};
}

std::string ScanBoxSections::SetDocumentKey(const std::string& key, const std::string& value) {
  DocumentSection& section = documents_.back();
  if (key == "name") {
    section.document.name = value;
  } else if (key == "timestamp") {
    section.document.timestamp = value;
  } else if (key == "format" || key == "pages") {
    // Listed as given, so a device's odd values (a format of 2, a page count that is not the
    // pages kept) can be played.
    const auto number = ParseCount(value);
    if (!number) return key + " must be a decimal number";
    (key == "format" ? section.document.imageFormat : section.document.listedPages.emplace()) =
        static_cast<int>(*number);
  } else if (key == "attribute" || key == "folder") {
    // The folder is stored as an id only; whether it exists is not known until Build.
    const auto number = ParseHex(value);
    if (!number) return key + " must be hexadecimal";
    (key == "attribute" ? section.document.attribute : section.folder.emplace()) = *number;
  } else if (key.rfind("page", 0) == 0) {
    // The rest of the key is the page number, so "page12" gives 12. The "pages" key begins the
    // same way and must be handled by an earlier branch, or it would be refused here.
    const auto number = ParseCount(std::string_view(key).substr(4));
    if (!number || *number < 1 || *number > kMaxPages) return "page keys are page1 to page999";
    if (value.rfind("picture", 0) == 0) {
      BoxPage page;
      if (std::string error = PicturePage(folder_, value, page); !error.empty()) return key + ": " + error;
      // Giving the same page number again replaces the earlier page.
      section.pages[*number] = page;
      return {};
    }
    const auto page = ParsePage(value);
    if (!page) return key + " must be: width height xdpi ydpi hexbytes";
    section.pages[*number] = *page;
  } else {
    return "unknown document key " + key;
  }
  return {};
}

// Works on copies of the sections, so it can be called again. The box is reset first, and after an
// error it may hold only part of the tree.
std::string ScanBoxSections::Build(ScanBox& box) const {
  box = ScanBox{};
  box.rootName = rootName_;
  // Parents may come after their sub-folders in the file: place folders until none is left.
  std::vector<const FolderSection*> waiting;
  for (const FolderSection& each : folders_) waiting.push_back(&each);
  while (!waiting.empty()) {
    // Each round places the folders whose parent is already in the box. With sections 3 (parent
    // 2), 2 (parent 1) and 1 (no parent) in that order, the rounds place 1, then 2, then 3. A
    // round that places nothing means that the rest can never be placed, and ends the loop.
    const std::size_t before = waiting.size();
    std::erase_if(waiting, [&](const FolderSection* each) {
      if (!each->parent) {
        box.folders.push_back(each->folder);
        return true;
      }
      // The parent is looked up anew for each folder, since adding folders can move those already
      // in the tree and leave older pointers dangling.
      BoxFolder* parent = box.FindFolder(*each->parent);
      if (parent) parent->folders.push_back(each->folder);
      return parent != nullptr;
    });
    if (waiting.size() == before) return "folder parents are missing or form a loop";
  }
  // Documents come after the folders because each needs its folder's final place in the tree.
  for (const DocumentSection& each : documents_) {
    BoxFolder* folder = each.folder ? box.FindFolder(*each.folder) : nullptr;
    if (!folder) return "a document has no known folder";
    BoxDocument document = each.document;
    int expected = 1;
    for (const auto& [number, page] : each.pages) {
      // Relies on the pages being walked in ascending order: pages 1, 2 and 4 fail at 4, where 3
      // is expected. A document without pages passes.
      if (number != expected++) return "pages of a document must be numbered from 1 without gaps";
      document.pages.push_back(page);
    }
    folder->documents.push_back(std::move(document));
  }
  return {};
}

}  // namespace devicesim
