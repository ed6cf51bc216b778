#pragma once

// The editor's main window: the editing view of the one document, the localized menu bar, the
// window's placement in the profile and the file named on the command line.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "leafwright/document_ui.h"
#include "leafwright/draw_doc.h"
#include "leafwright/start_up.h"

class QMenu;

namespace leafwright {

class CDrawView;

// One item of a menu template: a command, a separator (id 0, no children) or a popup (children).
struct MenuTemplateItem {
  UINT id = 0;
  std::vector<MenuTemplateItem> children;
  bool popup = false;
};

// The main menu's template, in menu order.
const std::vector<MenuTemplateItem>& MainMenuTemplate();

class CMainFrame : public QMainWindow, public DocumentUi {
 public:
  explicit CMainFrame(std::function<void()> onAbout = {}, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CDrawDoc& Document() { return document_; }
  CDrawView& View() { return *view_; }

  // Fills the menu bar from the template with the localized texts.
  void BuildWindowMenu();
  // Runs a menu command.
  void OnCommand(UINT id);
  // Opens the command line's file (queued after the window shows); in print-and-exit mode the
  // window then closes.
  void OpenCommandLineFile(const CommandLine& commandLine);

  // DocumentUi
  int Ask(const std::string& text, UINT type) override;
  std::optional<std::filesystem::path> ChooseFileToOpen(const std::filesystem::path& initialFolder) override;
  std::optional<std::filesystem::path> ChooseFileToSave(const std::filesystem::path& initial) override;
  void SetMainWindowTitle(const std::string& title) override;
  void PostClose() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void AddItems(QMenu& menu, const std::vector<MenuTemplateItem>& items);

  CDrawDoc document_;
  CDrawView* view_ = nullptr;
  std::function<void()> onAbout_;
};

}  // namespace leafwright
