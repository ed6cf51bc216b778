#pragma once

// Copyrelay's texts by number: the open localized string file first, then the program's string
// table. The file is opened once at start beside the program ("Copyrelay.lrc"); a missing or
// invalid one leaves every text in its table form.
#include <filesystem>
#include <string>

#include "platform/types.h"

namespace copyrelay {

inline constexpr UINT IDS_TITLE = 200;
inline constexpr UINT IDS_OK = 201;
inline constexpr UINT IDS_CANCEL = 202;
inline constexpr UINT IDS_RETRY = 203;
inline constexpr UINT IDS_PRINT_ERROR_CAPTION = 271;
inline constexpr UINT IDS_PRINT_ERROR = 272;
inline constexpr UINT IDS_MENU_CONFIGURATION = 32771;
inline constexpr UINT IDS_MENU_VERSION = 32772;
inline constexpr UINT IDS_MENU_EXIT = 32773;

// Opens (or with an empty path closes) the language file.
void OpenLanguageFile(const std::filesystem::path& path);
// The text `id`; false (and "") when neither the file nor the table has it.
bool LoadResourceText(UINT id, std::string& text);
std::string ResourceText(UINT id);
// The language file's version text, "-" when none is open.
std::string GetLanguageVersion();

}  // namespace copyrelay
