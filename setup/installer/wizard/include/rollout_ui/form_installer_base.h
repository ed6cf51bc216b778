#pragma once

// The base of every installer page: laid out, labelled and given fonts from three small tables
// of the page class, so one page serves every language; it paints the common background, moves
// the frame when dragged, asks before quitting, shows message boxes by text id and checks folder
// names.
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"
#include "rollout_ui/installer_base_static.h"

namespace rollout {

class CRolloutDoc;
class CCustomBitmapButton;

// {control id, string or text id or font slot}; control id 0 in a text table names the page.
struct ControlPair {
  int control;
  int value;
};

class CFormInstallerBase : public QWidget {
 public:
  // `templateId` names the page's template; the page's objectName is its class name.
  CFormInstallerBase(const char* className, int templateId, std::span<const ControlPair> layout = {},
                     std::span<const ControlPair> texts = {}, std::span<const ControlPair> fonts = {});
  ~CFormInstallerBase() override;

  // Runs once after the page's window is made: layout, texts, fonts, controls, document state.
  virtual void OnInitialUpdate(CRolloutDoc* document);
  virtual void LoadFromDocument() {}
  virtual bool SaveToDocument() { return true; }
  virtual void ApplyTexts(std::span<const ControlPair> texts);
  virtual void ApplyLayout(std::span<const ControlPair> layout);
  virtual void ApplyFonts(std::span<const ControlPair> fonts);
  virtual void SetupControls() {}
  // The control that takes the focus when the page shows.
  virtual void SetDefaultControl(int id);
  // IDOK, the Enter key of the page, runs the command of button `id` while that button is shown
  // and enabled; 0 (the start) maps no IDOK.
  void SetOkCommand(int id) { okCommand_ = id; }
  // Cancel and Exit: asks text 40007 and ends the installer on "Yes".
  virtual void OnQuit();
  // IDCANCEL, the Esc key of the page: OnQuit unless the page maps it otherwise.
  virtual void OnCancel() { OnQuit(); }

  int TemplateId() const { return templateId_; }
  CRolloutDoc* GetDocument() const { return document_; }
  // The page's control with that id, or null.
  QWidget* Control(int id) const;

  bool SetControlRect(UINT stringId, QWidget* control);
  bool SetControlText(UINT textId, QWidget* control);
  bool SetControlFont(QWidget* control, int slot);
  bool SetButtonFont(CCustomBitmapButton* control, int slot);
  CInstallerBaseCtrl* FindAttachedControl(QWidget* control) const;
  // A message box on the page: the id's text, caption text 50000; IDCANCEL without a document.
  int ShowMessage(UINT textId, UINT style);
  // The same with a text made by the page.
  int ShowMessageText(const std::u16string& text, UINT style);
  std::u16string BrowseForFolder(const std::u16string& startPath);
  bool CheckProgramFolderEdit();
  bool CheckInstallFolderEdit();
  bool ValidateProgramFolder(const std::u16string& name);
  bool ValidateInstallFolder(const std::u16string& path);

  // The folder picker; tests answer it.
  using FolderPicker = std::function<std::u16string(const std::u16string& startPath, QWidget* owner)>;
  static FolderPicker SetFolderPickerForTesting(FolderPicker picker);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int templateId_;
  std::span<const ControlPair> layout_, texts_, fonts_;
  CRolloutDoc* document_ = nullptr;
  int defaultControl_ = 0;
  int okCommand_ = 0;
  std::vector<std::unique_ptr<CInstallerBaseCtrl>> attached_;
  QSize screenSize_;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace rollout
