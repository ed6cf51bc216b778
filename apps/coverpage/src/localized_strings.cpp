/*
 * Gives the program its localized texts, shortcuts and language version from one open string file.
 * LrcOpenPath replaces the file held in g_file, and the queries read from it. Text lookups fall
 * back to the built-in texts, so they also work with no file open, while shortcuts and the version
 * come from the file alone.
 */
#include "leafwright/localized_strings.h"

#include "leafwright/colour_names.h"
#include "leafwright/texts.h"
#include "lrc/lrc_file.h"
#include "lrc/module_path.h"
#include "lrc_plain/lrc_plain.h"
#include "platform/text.h"

namespace leafwright {

namespace {

// The one open file, or null; whatever points into it ends with LrcCloseAll.
lrc_plain::LrcFile* g_file = nullptr;

constexpr UINT kVirtualKeyF1 = 0x70;
constexpr WORD kLastFunctionKey = 24;
// Three words: the second holds the flags, the third the key.
constexpr DWORD kShortcutExtraSize = 3 * sizeof(WORD);

// The extra data is a run of little-endian words at any offset of the file image.
WORD ExtraWord(const BYTE* extra, int index) {
  return static_cast<WORD>(extra[2 * index] | (extra[2 * index + 1] << 8));
}

}  // namespace

std::u16string MakeLrcPath(HMODULE module, std::u16string_view name) {
  return lrc::PathBesideModule(module, name, u".lrc");
}

// The old file is closed first, so a failed opening leaves no file open.
BOOL LrcOpenPath(const std::u16string& path) {
  LrcCloseAll();
  g_file = lrc_plain::LrcOpenW(reinterpret_cast<LPCWSTR>(path.c_str()));
  return g_file != nullptr;
}

BOOL LrcOpenForModule(HMODULE module, std::u16string_view name) {
  const std::u16string path = MakeLrcPath(module, name);
  if (path.empty()) {
    LrcCloseAll();
    return FALSE;
  }
  return LrcOpenPath(path);
}

void LrcCloseAll() {
  lrc_plain::LrcClose(g_file);
  g_file = nullptr;
}

BOOL LrcGetEntryData(DWORD id, WORD* flags, const BYTE** extra, DWORD* extraSize) {
  // The walk counts entries and the file was checked entry by entry as it opened, so it never
  // leaves the string-table block, whatever the block's entry count claims.
  const lrc::LrcStringEntry* entry = lrc::LrcFindEntry(g_file, id);
  if (!entry) return FALSE;
  if (flags) *flags = entry->flags;
  // The pointer leads into the file's own image, right behind the entry, and is not a copy.
  if (extra) *extra = reinterpret_cast<const BYTE*>(entry) + sizeof(lrc::LrcStringEntry);
  if (extraSize) *extraSize = entry->extraSize;
  return TRUE;
}

// Returns a virtual key code, or 0 for no usable shortcut. A function key 5 becomes 0x70 + 5 - 1 =
// 0x74, and 'c' becomes 'C'. The modifiers may be set even when the result is 0.
UINT LrcGetShortcutKey(DWORD id, WORD* modifiers) {
  const BYTE* extra = nullptr;
  DWORD size = 0;
  if (!LrcGetEntryData(id, nullptr, &extra, &size) || size < kShortcutExtraSize) return 0;
  const WORD flags = ExtraWord(extra, 1);
  if (modifiers) *modifiers = flags;
  const WORD key = ExtraWord(extra, 2);
  if (key == 0) return 0;
  if (flags & kShortcutFunctionKey) return key >= 1 && key <= kLastFunctionKey ? kVirtualKeyF1 + key - 1 : 0;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  return 0;
}

BOOL LrcGetVersionText(std::string& text) {
  LPSTR version = lrc_plain::LrcGetVersionA(g_file);
  if (!version) {
    text.clear();
    return FALSE;
  }
  // Copied before the library's own string is given back.
  text = version;
  lrc_plain::LrcFreeString(g_file, version);
  return TRUE;
}

// A string found in the file wins, even an empty one. On FALSE text is left unchanged, which is
// why GetString returns an empty string for an unknown id.
BOOL CLrcText::LoadString(std::string& text, UINT id) const {
  if (g_file) {
    if (LPSTR found = lrc_plain::LrcGetStringA(g_file, id)) {
      text = found;
      lrc_plain::LrcFreeString(g_file, found);
      return TRUE;
    }
  }
  const auto builtIn = FindBuiltInText(static_cast<int>(id));
  if (!builtIn) return FALSE;
  text = AnsiText(platform::Utf8ToWide(*builtIn));
  return TRUE;
}

std::string CLrcText::GetString(UINT id) const {
  std::string text;
  LoadString(text, id);
  return text;
}

}  // namespace leafwright
