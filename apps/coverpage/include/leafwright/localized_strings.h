#pragma once

// The editor's texts: the localized string file beside the program is asked first, the built-in
// string table second. One file is open for the whole run; the user interface thread alone opens,
// reads and closes it. Texts are in the ANSI code page, as the file reader gives them.
#include <string>
#include <string_view>

#include "platform/types.h"

namespace leafwright {

// Modifier flags of a menu command's shortcut.
inline constexpr WORD kShortcutFunctionKey = 0x01;  // the key is a function key number
inline constexpr WORD kShortcutCtrl = 0x02;
inline constexpr WORD kShortcutShift = 0x04;
inline constexpr WORD kShortcutAlt = 0x08;

// The string file of `module`: in its folder, named by `name` (its base name and extension; only
// the name counts, never its folders) or else by the module with ".lrc". Empty when the module's
// path cannot be had.
std::u16string MakeLrcPath(HMODULE module, std::u16string_view name = {});

// Closes the open file, then opens the one MakeLrcPath names; TRUE when a file is open afterwards.
BOOL LrcOpenForModule(HMODULE module, std::u16string_view name = {});
// Closes the open file, then opens `path`; TRUE on success.
BOOL LrcOpenPath(const std::u16string& path);
// Closes the open file; without one, nothing happens.
void LrcCloseAll();

// The string-table entry of `id` in the open file: its flags word and its extra data, which points
// into the file image and stays valid until the file is closed. FALSE without a file or entry.
BOOL LrcGetEntryData(DWORD id, WORD* flags, const BYTE** extra, DWORD* extraSize);

// The virtual key of the menu command shortcut in the entry of `id` (F1 to F24, A to Z, 0 to 9)
// with its modifier flags; 0 when the entry has none or one this editor cannot use.
UINT LrcGetShortcutKey(DWORD id, WORD* modifiers);

// The open file's version text; FALSE with `text` emptied when the reader gives none.
BOOL LrcGetVersionText(std::string& text);

// Looks texts up by string id: the open file's text, else the built-in one.
class CLrcText {
 public:
  // TRUE with `text` set when either source holds the id; FALSE (text untouched) otherwise.
  BOOL LoadString(std::string& text, UINT id) const;
  // The text of `id`; empty when neither source holds it.
  std::string GetString(UINT id) const;
};

}  // namespace leafwright
