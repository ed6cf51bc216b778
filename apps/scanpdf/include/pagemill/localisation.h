#pragma once

// Every text Pagemill shows is looked up by number in three places: the localized string file
// beside the program ("<name>.lrc"), the resource library beside it ("<name>r.dll", that is
// "<name>r.so"), and the program's own string table. The program's file name is taken whole when
// it has no extension ("Pagemill" gives Pagemill.lrc and Pagemillr.so); a dot in a folder name is
// never an extension. Missing language resources are silent.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace pagemill {

// (Re)loads both language resources for the module (the program passes its own, null).
void LoadLanguageResources(HMODULE module);
// The same for a module at `modulePath`.
void LoadLanguageResourcesFor(const std::u16string& modulePath);
// Closes both.
void UnloadLanguageResources();

// The text of `id` by the three-source rule, at most 1025 characters; nullopt when found nowhere.
std::optional<std::u16string> LoadText(UINT id);

// The pairs (control number, text number) of one dialog; control 0 is the dialog's caption.
struct DialogTextEntry {
  int control;
  int text;
};
using DialogTextTable = std::vector<DialogTextEntry>;
// Hands each text that is found to `setText` (control, text); a text not found leaves the control.
void SetDialogTexts(std::span<const DialogTextEntry> table,
                    const std::function<void(int control, const std::u16string& text)>& setText);

// The dialogs' tables.
extern const DialogTextTable kDeviceSelectionTexts;  // dialog 202
extern const DialogTextTable kMainListTexts;
extern const DialogTextTable kMainDocumentTexts;
extern const DialogTextTable kBasicSettingsTexts;  // dialog 205
extern const DialogTextTable kBoxPasswordTexts;    // dialog 203
extern const DialogTextTable kAboutTexts;          // dialog 100

struct TextEntry {
  int id;
  std::u16string text;  // empty until filled
};
using TextTable = std::vector<TextEntry>;

// The three process-wide text tables, filled once at start (LoadTextTable).
TextTable& MessageTexts();
TextTable& ProgressTexts();
TextTable& LabelTexts();
void LoadTextTable(TextTable& table);
// A number's text in MessageTexts or LabelTexts; nullopt when the number is not in the table.
std::optional<std::u16string> FindMessageText(int id);
std::optional<std::u16string> FindLabelText(int id);

// The about box's language version text: the .lrc file's version ("a.b.c.d", " !" once an id was
// missed, "-" without a file).
std::u16string LanguageVersionText();

// The number-only field filter: removes every character before the selection end that is not a
// digit, moving the selection end back for each; answers whether something was removed. A
// selection starting or ending at 0 is left alone.
bool FilterDigits(std::u16string& text, int& selectionStart, int& selectionEnd);

}  // namespace pagemill
