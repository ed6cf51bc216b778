#pragma once

// The wizard's five fonts (slot 0 to 4: title and heading sizes, body texts, list items). Each slot
// has up to four candidates: set 1 to 3 from the font strings (face, height, weight, character
// set), and set 0, set 1 with the language's character set. A slot takes the first candidate whose
// face is installed, else a font built from the first installed face of set 0's character set.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "installed_fonts.h"
#include "platform/logfont.h"

static_assert(sizeof(LOGFONTW) == 92);

namespace rollout {

// The font string ids by set (1 to 3) and slot.
inline constexpr UINT FontSpecStrings[3][5] = {
    {40129, 40132, 40138, 40141, 40135}, {40130, 40133, 40139, 40142, 40136}, {40131, 40134, 40140, 40143, 40137}};

// The program's own text of a font string id; empty for another id.
std::u16string_view DefaultFontSpec(UINT id);

// "face,height,weight,charset" into the record: a face of 32 characters or more ends the reading
// (the face stays empty); numbers are decimal (none gives 0), the character set keeps its low
// byte; missing fields stay as they are.
void ParseFontSpec(std::u16string_view text, LOGFONTW& font);

// Every field of `font` that is 0 takes `other`'s; a height makes the width 0, else a width of 0
// takes the other's; an empty face takes the other's face.
void CompleteLogFont(LOGFONTW& font, const LOGFONTW& other);

class InstallerFontTable {
 public:
  // The text of a font string id (the language library's, else the program's own); false when
  // there is none.
  using FontStrings = std::function<bool(UINT id, std::u16string& text)>;

  // The font strings of a resource chain (the language library, then the program): the first
  // module's table that holds the id, else the program's own text.
  static FontStrings ResourceStrings(std::span<const HMODULE> chain);

  static constexpr int kSlots = 5;
  static constexpr int kSets = 4;

  // Fills the table for the language's character set (taken only from 1 to 254). E_HANDLE when
  // there is no font service (the table stays zeroed), else S_OK.
  HRESULT Load(DWORD charset, const InstalledFonts& fonts, const FontStrings& strings);
  // The chosen font of slot 0 to 4; false for any other slot.
  bool GetLogFont(int slot, LOGFONTW& font) const;

 private:
  void Clear();
  void ReadFontStrings(DWORD charset, const FontStrings& strings);
  // One enumerated face: completes the records of sets 0 to 3 that name it; false once every
  // record was found.
  bool FindInstalledFaces(const LOGFONTW& installed);
  void PrepareDefaults(const InstalledFonts& fonts);
  const LOGFONTW* GetOverride(int slot) const;

  LOGFONTW defaults_[kSlots] = {};
  LOGFONTW sets_[kSets][kSlots] = {};
  bool found_[kSets][kSlots] = {};
};

}  // namespace rollout
