#pragma once

// The texts the fax send window shows: each from the fax driver interface's language file
// "qx71xfui.lrc" beside the program when it holds it, else from the program's string table
// (English). Text 2000 decides the language mode: "Japanese" (any ASCII case) is Japanese, with
// twelve index tabs; anything else English, with ten. Loaded once, in dialog mode; read-only after.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace telesend {

enum class LanguageMode : int { English = 0, Japanese = 1 };

struct CTextSet {
  // The numbered texts of the window, by id (2001 the title ... 2201).
  std::map<UINT, std::u16string> texts;
  // The index tab labels in tab order: the letter tabs, "Other", "Search Results".
  std::vector<std::u16string> indexTabs;
  // The language file's version text ("-" without a file, " !" appended when it lacked an id).
  std::u16string languageVersion = u"-";

  // A numbered text; empty when it has none.
  std::u16string Text(UINT id) const;
  int IndexTabCount() const { return static_cast<int>(indexTabs.size()); }
};

// Texts without an id, which no language file changes.
inline constexpr char16_t kColumnId[] = u"ID";
inline constexpr char16_t kColumnCompanyKana[] = u"Company Name Kana";
inline constexpr char16_t kColumnNameKana[] = u"Name Kana";
inline constexpr char16_t kRetryButton[] = u"ReTry";

// Loads the texts for the program at `programFile` (the language file beside it). The language
// file is open only during the call.
void LoadLanguageTexts(const std::filesystem::path& programFile, CTextSet& texts, LanguageMode& mode);

}  // namespace telesend
