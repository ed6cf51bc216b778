#pragma once

// The editor's string ids.
namespace leafwright::resources {

inline constexpr int kIdsAppTitle = 129;             // "Leafwright"
inline constexpr int kIdsFrameworkUntitled = 61443;  // "Untitled"
inline constexpr int kIdsFailedToOpen = 61697;       // "Failed to open document."
inline constexpr int kIdsFailedToSave = 61698;       // "Failed to save document."
inline constexpr int kIdsSaveChanges = 61699;        // "Save changes to %1?"
inline constexpr int kIdsUntitled = 62456;           // "Untitled"
inline constexpr int kIdsAuto = 62522;               // "Auto"
inline constexpr int kIdsBlack = 62523;              // "Black"
inline constexpr int kIdsNotCoverPageFile = 62562;   // "This file is not cover page file."
inline constexpr int kIdsFileMissing = 62563;        // "File does not existed."
inline constexpr int kIdsInvalidFormat = 62564;      // "This file is invalid format, It cannot be opened!"
inline constexpr int kIdsEditedNow = 62565;          // "is editted now. Do you want to open it as read only?"
inline constexpr int kIdsReadOnlyFile = 62566;       // "is read only!"
inline constexpr int kIdsEditingCannotSave = 62568;  // "is editting now, can't be saved!"
inline constexpr int kIdsCannotSave = 62570;         // "This document can't be saved."
inline constexpr int kIdsOpenReadOnly =
    62571;  // "This document can't be modified. Do you want to open it as read only?"
inline constexpr int kIdsReadOnlySuffix = 62572;  // "(Read Only)"
inline constexpr int kIdsUntitledFile = 62573;    // "Untitled.cpt"
inline constexpr int kIdsUnknownFormat = 62575;   // "File Format UnKnown!"
inline constexpr int kIdsUploadFail = 62578;      // "Upload fail!"
// "Upload fail! The slot now holds the template's fields without a page image."
inline constexpr int kIdsUploadFailWithoutImage = 62579;
inline constexpr int kIdsDocumentChanged = 62580;  // " Document changed, Save or not?"

}  // namespace leafwright::resources
