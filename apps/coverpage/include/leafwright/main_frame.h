#pragma once

// The editor's main window: the editing view of the one document, the localized menu bar, the
// window's placement in the profile and the file named on the command line.
#include <QKeySequence>
#include <QMainWindow>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "leafwright/document_ui.h"
#include "leafwright/draw_doc.h"
#include "leafwright/page_setup.h"
#include "leafwright/recent_files.h"
#include "leafwright/start_up.h"
#include "leafwright/view_rules.h"

class QLabel;
class QMenu;
class QShortcut;
class QToolBar;

namespace leafwright {

class CDrawView;

class CIconMenu;

// The status bar text of a command (its string up to the first line break) and its tooltip (the
// line after it, at most 79 characters); empty without a string.
std::u16string CommandStatusText(UINT id);
std::u16string CommandToolTip(UINT id);

// The window's normal rectangle and show state (0 normal, 1 minimised, 2 maximised), kept in the
// profile's "Window" section.
struct WindowPlacement {
  int left = 206;
  int top = 107;
  int right = 839;
  int bottom = 617;
  int state = 0;
  static WindowPlacement Load();
  void Save() const;
};

// The width of rebar band 0 (the standard toolbar) for an OS code of GetWindowsKind.
int StandardBandWidth(int windowsKind);
inline constexpr int kFontBandWidth = 259;

// The accelerator of a command: the built-in key, or the one the string file gives its menu text.
QKeySequence LocalizedAccelerator(UINT command, const QKeySequence& builtIn);

class CMainFrame : public QMainWindow, public DocumentUi {
 public:
  explicit CMainFrame(std::function<void()> onAbout = {}, QWidget* parent = nullptr);
  ~CMainFrame() override;

  const WindowPlacement& Placement() const { return placement_; }
  // Shows the window in its saved placement (once).
  void ShowWithPlacement();
  // The accelerators, rebuilt from the string file's menu shortcuts.
  void RebuildAccelerators();
  QKeySequence AcceleratorOf(UINT command) const;

  QToolBar* StandardBar() const { return standardBar_; }
  QToolBar* FontBar() const { return fontBar_; }
  QToolBar* DrawingBar() const { return drawingBar_; }
  QToolBar* QuickAccessBar() const { return quickBar_; }
  // The bar menu as it shows on a right click over a bar.
  std::unique_ptr<QMenu> MakeBarMenu();
  // The Save drop-down's menu and the quick access bar's field menus (191 to 193).
  std::unique_ptr<QMenu> MakeSaveMenu();
  std::unique_ptr<QMenu> MakeFieldMenu(int menuId);
  // The status bar's message pane while the left button is held on the font name box.
  void LockStatusText(bool locked);
  QString StatusMessage() const;

  CDrawDoc& Document() { return document_; }
  // The paper names and sizes of the letter countries.
  void SetLetterLocale(bool letter) {
    letterLocale_ = letter;
    document_.SetLetterLocale(letter);
  }
  CDrawView& View() { return *view_; }

  // Load menu 128 with toolbar 149's pictures into the window menu (then the menu bar's) and
  // into the default menu; each answers the top menu, null when the template cannot be loaded.
  QMenu* BuildWindowMenu();
  QMenu* BuildDefaultMenu();
  CIconMenu* WindowMenu() const { return windowMenu_.get(); }
  CIconMenu* DefaultMenu() const { return defaultMenu_.get(); }
  RecentFileList& RecentFiles() { return recentFiles_; }
  // Opens recent file `index`; one that cannot be opened leaves the list.
  void OpenRecentFile(std::size_t index);
  // The print preview in place of the editing view, and back.
  void StartPreview();
  void ClosePreview();
  bool InPrintPreview() const { return preview_ != nullptr; }
  class CMyPreviewView* Preview() const {
    return preview_;
  }
  // Runs a menu command; its state for the menus.
  void OnCommand(UINT id);
  CommandState StateOf(UINT id) const;
  // Prints the template on a queue (the default queue with its settings); a refusal is reported.
  bool Print(const std::u16string& queue);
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
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<CIconMenu> LoadIconMenu();
  void UpdateRecentFileMenu(QMenu& fileMenu);
  void RememberDocumentPath();
  QAction* CommandAction(UINT id, const QString& text);
  QToolBar* AddBar(const char* name, const std::vector<UINT>& commands);
  void CreateBars();
  void CreateStatusBar();
  void ToggleBar(QWidget* bar);
  void DeleteTemporaryFiles();

  CDrawDoc document_;
  DefaultPrinterSettings printer_;
  bool letterLocale_ = false;
  CDrawView* view_ = nullptr;
  std::function<void()> onAbout_;
  WindowPlacement placement_;
  bool firstShow_ = true;
  bool statusLock_ = false;
  QToolBar* standardBar_ = nullptr;
  QToolBar* fontBar_ = nullptr;
  QToolBar* drawingBar_ = nullptr;
  QToolBar* quickBar_ = nullptr;
  QLabel* messagePane_ = nullptr;
  std::map<UINT, QShortcut*> accelerators_;
  std::unique_ptr<CIconMenu> windowMenu_;
  std::unique_ptr<CIconMenu> defaultMenu_;
  RecentFileList recentFiles_;
  class CMyPreviewView* preview_ = nullptr;
  std::vector<std::pair<QWidget*, bool>> barsBeforePreview_;
};

}  // namespace leafwright
