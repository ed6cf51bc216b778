/*
 * Searches the scan box's folder tree by id and checks passwords and names. Both searches go depth
 * first and return pointers into the tree itself, or null when the id is not there.
 */
#include "devicesim/scan_box.h"

namespace devicesim {
namespace {

BoxFolder* FindIn(std::vector<BoxFolder>& folders, std::uint32_t folderId) {
  for (BoxFolder& folder : folders) {
    if (folder.folderId == folderId) return &folder;
    if (BoxFolder* found = FindIn(folder.folders, folderId)) return found;
  }
  return nullptr;
}

// holder may be null; it is set to the folder that directly contains the document, and left
// untouched when nothing is found.
BoxDocument* FindDocumentIn(std::vector<BoxFolder>& folders, std::uint32_t fileId, BoxFolder** holder) {
  for (BoxFolder& folder : folders) {
    for (BoxDocument& document : folder.documents) {
      if (document.fileId != fileId) continue;
      if (holder) *holder = &folder;
      return &document;
    }
    if (BoxDocument* found = FindDocumentIn(folder.folders, fileId, holder)) return found;
  }
  return nullptr;
}

}  // namespace

BoxFolder* ScanBox::FindFolder(std::uint32_t folderId) { return FindIn(folders, folderId); }

BoxDocument* ScanBox::FindDocument(std::uint32_t fileId, BoxFolder** holder) {
  return FindDocumentIn(folders, fileId, holder);
}

// A folder without the protected bit accepts whatever password is given; a protected one refuses a
// missing password like a wrong one.
int CheckBoxPassword(const BoxFolder& folder, const std::optional<std::string>& password) {
  if (!(folder.attribute & kBoxProtected)) return kBoxOk;
  return password && *password == folder.password ? kBoxOk : kBoxAuthenticationFailed;
}

int CheckBoxName(std::string_view name) {
  return name.empty() || name.size() > kBoxNameLimit ? kBoxInvalidString : kBoxOk;
}

}  // namespace devicesim
