#pragma once

// Save As and the folder picker of Pagemill: Qt's own (non-native) file dialogs, reached through
// one hook that tests answer, as message boxes are (pagemill/message_boxes.h).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pagemill/dialog_rules.h"
#include "pagemill/localisation.h"

class QWidget;

namespace pagemill {

struct FileDialogRequest {
  enum class Kind { kSaveAs, kFolder };
  Kind kind = Kind::kSaveAs;
  QWidget* owner = nullptr;
  std::u16string initialFolder;
  std::vector<SaveType> types;  // Save As only
  int selectedType = 1;         // from 1
};

struct FileDialogAnswer {
  std::u16string path;  // as chosen, no extension added
  int type = 1;         // the type chosen, from 1 (Save As)
};

using FileDialogHook = std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)>;

// Installs the hook (an empty one restores Qt's dialogs) and returns the one it replaces.
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// The chosen path, none when cancelled.
std::optional<FileDialogAnswer> RunFileDialog(const FileDialogRequest& request);

// Sets the dialog's caption (control 0) and its controls' texts (found by their numbers) from a
// table of text numbers; a text found nowhere leaves the control.
void ApplyDialogTexts(QWidget& dialog, const DialogTextTable& table);

// The about box's texts: the language version text in control 1122, then the about table.
void SetAboutTexts(QWidget& dialog);

}  // namespace pagemill
