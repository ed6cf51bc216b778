/*
 * Chooses a font for each text slot of the installer from font strings and the fonts installed on
 * the system. Load() first parses the strings into several sets of LOGFONTW records, then
 * completes each record from an installed font of the same face, and last prepares defaults for
 * slots whose face is not installed. GetLogFont() reads the outcome: the first set whose face was
 * found, or else the default. The found_ flags link these steps, so Load() has to run before fonts
 * are asked for.
 */
#include "rollout/font_table.h"

#include <algorithm>
#include <vector>

#include "platform/error.h"
#include "platform/string_table.h"
#include "platform/text.h"
#include "rollout/text_fields.h"

namespace rollout {
namespace {

constexpr BYTE kAntialiasedQuality = 4;
// Counts the terminator, so the longest face name that fits is one character shorter.
constexpr std::size_t kFaceChars = std::size(LOGFONTW{}.lfFaceName);

struct DefaultSpec {
  UINT id;
  std::u16string_view text;
};

// The fields are face, height, weight and character set, as ParseFontSpec() reads them. A weight
// of 0 counts as unset, so "Arial,18,0,0" takes its weight from the installed font.
constexpr DefaultSpec kDefaultSpecs[] = {
    {40129, u"Arial,20,700,0"}, {40130, u"Times New Roman,20,700,0"}, {40131, u"Courier,20,700,0"},
    {40132, u"Arial,16,700,0"}, {40133, u"Times New Roman,16,700,0"}, {40134, u"Courier,16,700,0"},
    {40135, u"Arial,18,600,0"}, {40136, u"Times New Roman,18,600,0"}, {40137, u"Courier,18,600,0"},
    {40138, u"Arial,18,0,0"},   {40139, u"Times New Roman,18,0,0"},   {40140, u"Courier,18,0,0"},
    {40141, u"Arial,16,0,0"},   {40142, u"Times New Roman,16,0,0"},   {40143, u"Courier,16,0,0"},
};

std::u16string_view Face(const LOGFONTW& font) {
  return {font.lfFaceName, std::char_traits<char16_t>::length(font.lfFaceName)};
}

template <class Field>
void TakeIfZero(Field& field, Field other) {
  if (field == 0) field = other;
}

}  // namespace

std::u16string_view DefaultFontSpec(UINT id) {
  for (const DefaultSpec& spec : kDefaultSpecs)
    if (spec.id == id) return spec.text;
  return {};
}

// Reads up to four fields and ignores text after a fourth comma. Fields that are missing leave the
// record's values alone: "Arial,20" sets face and height only. A face name that is too long leaves
// the whole record untouched.
void ParseFontSpec(std::u16string_view text, LOGFONTW& font) {
  std::vector<std::u16string_view> fields;
  for (std::size_t start = 0; fields.size() < 4;) {
    const std::size_t comma = text.find(u',', start);
    fields.push_back(
        text.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start));
    if (comma == std::u16string_view::npos) break;
    start = comma + 1;
  }
  if (fields.empty() || fields[0].size() >= kFaceChars) return;
  // Clearing the whole array first leaves no tail of a longer old name and guarantees the
  // terminator.
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  std::copy(fields[0].begin(), fields[0].end(), font.lfFaceName);
  if (fields.size() > 1) font.lfHeight = ReadDecimal(fields[1]);
  if (fields.size() > 2) font.lfWeight = ReadDecimal(fields[2]);
  if (fields.size() > 3) font.lfCharSet = static_cast<BYTE>(ReadDecimal(fields[3]) & 0xFF);
}

void CompleteLogFont(LOGFONTW& font, const LOGFONTW& other) {
  TakeIfZero(font.lfCharSet, other.lfCharSet);
  TakeIfZero(font.lfClipPrecision, other.lfClipPrecision);
  TakeIfZero(font.lfEscapement, other.lfEscapement);
  TakeIfZero(font.lfItalic, other.lfItalic);
  TakeIfZero(font.lfOrientation, other.lfOrientation);
  TakeIfZero(font.lfOutPrecision, other.lfOutPrecision);
  TakeIfZero(font.lfPitchAndFamily, other.lfPitchAndFamily);
  TakeIfZero(font.lfQuality, other.lfQuality);
  TakeIfZero(font.lfStrikeOut, other.lfStrikeOut);
  TakeIfZero(font.lfUnderline, other.lfUnderline);
  TakeIfZero(font.lfWeight, other.lfWeight);
  TakeIfZero(font.lfHeight, other.lfHeight);
  // A width of 0 lets GDI derive it from the height. Taking the installed font's width, which
  // belongs to another height, would distort the letters.
  if (font.lfHeight != 0)
    font.lfWidth = 0;
  else
    TakeIfZero(font.lfWidth, other.lfWidth);
  if (font.lfFaceName[0] == u'\0') std::copy(std::begin(other.lfFaceName), std::end(other.lfFaceName), font.lfFaceName);
}

InstallerFontTable::FontStrings InstallerFontTable::ResourceStrings(std::span<const HMODULE> chain) {
  // The handles are copied because the span does not own them and the returned function may be
  // called after the caller's array is gone.
  return [modules = std::vector<HMODULE>(chain.begin(), chain.end())](UINT id, std::u16string& text) {
    if (const HMODULE holder = platform::FindStringResourceHandle(modules, id))
      if (platform::LoadModuleString(holder, id, text)) return true;
    text = DefaultFontSpec(id);
    return !text.empty();
  };
}

void InstallerFontTable::Clear() { *this = InstallerFontTable(); }

HRESULT InstallerFontTable::Load(DWORD charset, const InstalledFonts& fonts, const FontStrings& strings) {
  // Clearing before the check means a failed load leaves an empty table, not the previous fonts.
  Clear();
  if (!fonts.Available()) return E_HANDLE;
  ReadFontStrings(charset, strings);
  fonts.Enumerate([this](const LOGFONTW& installed) { return FindInstalledFaces(installed); });
  PrepareDefaults(fonts);
  return S_OK;
}

void InstallerFontTable::ReadFontStrings(DWORD charset, const FontStrings& strings) {
  for (int set = 1; set < kSets; ++set) {
    for (int slot = 0; slot < kSlots; ++slot) {
      LOGFONTW& font = sets_[set][slot];
      // Set before any installed font is seen; being non-zero, it survives CompleteLogFont().
      font.lfQuality = kAntialiasedQuality;
      std::u16string text;
      if (strings && strings(FontSpecStrings[set - 1][slot], text)) ParseFontSpec(text, font);
    }
  }
  // Set 0 is set 1 with the caller's character set. A charset of 0, or above 254, keeps the one
  // from the font string.
  for (int slot = 0; slot < kSlots; ++slot) {
    sets_[0][slot] = sets_[1][slot];
    if (charset >= 1 && charset <= 254) sets_[0][slot].lfCharSet = static_cast<BYTE>(charset);
  }
}

bool InstallerFontTable::FindInstalledFaces(const LOGFONTW& installed) {
  const std::u16string_view face = Face(installed);
  bool all = true;
  for (int set = 0; set < kSets; ++set) {
    for (int slot = 0; slot < kSlots; ++slot) {
      LOGFONTW& font = sets_[set][slot];
      // The face's first character set completes the record; a later one of the same face would
      // turn a Latin request (character set 0) into another script.
      if (!found_[set][slot] && font.lfFaceName[0] != u'\0' && platform::CompareNoCase(Face(font), face) == 0) {
        CompleteLogFont(font, installed);
        found_[set][slot] = true;
      }
      all = all && found_[set][slot];
    }
  }
  // The result tells the enumeration whether to go on. A slot without a face name is never found,
  // so in that case all installed fonts are visited.
  return !all;
}

void InstallerFontTable::PrepareDefaults(const InstalledFonts& fonts) {
  std::copy(std::begin(sets_[0]), std::end(sets_[0]), defaults_);
  fonts.Enumerate([this](const LOGFONTW& installed) {
    // Slot 0's character set stands for all slots. The first installed font that has it fills the
    // gaps of every default and ends the enumeration.
    if (installed.lfCharSet != defaults_[0].lfCharSet) return true;
    for (LOGFONTW& font : defaults_) CompleteLogFont(font, installed);
    return false;
  });
}

const LOGFONTW* InstallerFontTable::GetOverride(int slot) const {
  // Set 0 is tried first because it carries the requested character set. The slot is not checked
  // here; GetLogFont() does that.
  for (int set = 0; set < kSets; ++set)
    if (found_[set][slot] && sets_[set][slot].lfFaceName[0] != u'\0') return &sets_[set][slot];
  return nullptr;
}

bool InstallerFontTable::GetLogFont(int slot, LOGFONTW& font) const {
  if (slot < 0 || slot >= kSlots) return false;
  const LOGFONTW* chosen = GetOverride(slot);
  font = chosen ? *chosen : defaults_[slot];
  return true;
}

}  // namespace rollout
