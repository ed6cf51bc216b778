#pragma once

// What the document's New, Open, Save, Save As and closing need of the application's windows:
// message boxes, the file dialogs, the main window's title and its close request. The program
// implements it with Qt; tests script it.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/types.h"

namespace leafwright {

class DocumentUi {
 public:
  virtual ~DocumentUi() = default;
  // A message box of the MB_ type with the application's caption; returns its ID answer.
  virtual int Ask(const std::string& text, UINT type) = 0;
  // The open dialog (filter "*.cpt"); nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseFileToOpen(const std::filesystem::path& initialFolder) = 0;
  // The save dialog (default extension "cpt", overwrite prompt); `initial` is a folder, or a path
  // with the proposed name; nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseFileToSave(const std::filesystem::path& initial) = 0;
  virtual void SetMainWindowTitle(const std::string& title) = 0;
  // Asks the main window to close (the editor quits).
  virtual void PostClose() = 0;
};

}  // namespace leafwright
