/*
 * Holds the program's built-in English messages and finds them by resource id. Texts are returned
 * as stored, so a placeholder such as %1 is left for the caller to fill in.
 */
#include "leafwright/texts.h"

#include <algorithm>
#include <array>
#include <utility>

#include "leafwright/resources.h"

namespace leafwright {

namespace {

using namespace resources;

// The size must grow with the rows. A size larger than the number of rows would leave entries with
// id 0 and a null pointer, from which no string can be built.
constexpr std::array<std::pair<int, const char*>, 19> kTexts{{
    {kIdsAppTitle, "Leafwright"},
    {kIdsFrameworkUntitled, "Untitled"},
    {kIdsFailedToOpen, "Failed to open document."},
    {kIdsFailedToSave, "Failed to save document."},
    {kIdsSaveChanges, "Save changes to %1?"},
    {kIdsUntitled, "Untitled"},
    {kIdsAuto, "Auto"},
    {kIdsBlack, "Black"},
    {kIdsNotCoverPageFile, "This file is not cover page file."},
    {kIdsFileMissing, "File does not existed."},
    {kIdsInvalidFormat, "This file is invalid format, It cannot be opened!"},
    {kIdsEditedNow, "is editted now. Do you want to open it as read only?"},
    {kIdsReadOnlyFile, "is read only!"},
    {kIdsEditingCannotSave, "is editting now, can't be saved!"},
    {kIdsCannotSave, "This document can't be saved."},
    {kIdsOpenReadOnly, "This document can't be modified. Do you want to open it as read only?"},
    {kIdsReadOnlySuffix, "(Read Only)"},
    {kIdsUntitledFile, "Untitled.cpt"},
    {kIdsDocumentChanged, " Document changed, Save or not?"},
}};

}  // namespace

// Searches the table from the start and returns a copy. An unknown id gives an empty string, not
// an error.
std::string BuiltInText(int id) {
  const auto found = std::find_if(kTexts.begin(), kTexts.end(), [id](const auto& entry) { return entry.first == id; });
  return found == kTexts.end() ? std::string() : std::string(found->second);
}

}  // namespace leafwright
