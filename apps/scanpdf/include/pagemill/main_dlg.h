#pragma once

// The main window of Pagemill, a modal dialog with two modes in one window. Advanced mode: the
// scan box's folders, the chosen folder's documents, a page preview, a page range and "Delete
// after save"; Save asks for a file name and type. Simple mode: the newest document of the box
// chosen in the settings and its destination; Save uses the settings' folder and file types and
// then shows the next older document. Exit empties the work folders and writes the settings.
#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pagemill/conversion.h"
#include "pagemill/dialog_rules.h"
#include "pagemill/scan_box_client.h"
#include "pagemill/settings.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace pagemill {

class PreviewPicture;

class CMainDlg : public CConvertDlg {
 public:
  CMainDlg(PagemillSettings& settings, QWidget* parent = nullptr);
  ~CMainDlg() override;

  int Mode() const { return mode_; }
  void SwitchMode(int mode);
  // The Simple Mode command: the switch behind the preparing window.
  void SwitchToSimpleMode();

  void AdvancedRefresh(bool newListing);
  void SimpleRefresh(bool newListing);
  void OpenFolder(QTreeWidgetItem* item);
  void AdvancedSave();
  void SimpleSave();
  void DeleteChosenDocument();
  void BasicSettings();
  void SelectMfp();
  void Exit();
  void ShowPreview();
  void StepPage(int step);
  void ShowBoxError(int code);

  // The shown preview page's rectangle in the picture, for tests.
  DrawRect PreviewRect() const;

  void reject() override { Exit(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Enter in the page edit goes to the typed page instead of saving.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildAdvancedControls(QWidget* panel);
  void BuildSimpleControls(QWidget* panel);
  void BuildMenus();
  void FillDocumentList();
  void DocumentChosen();
  void DropPreview();
  void SetPageRangeChoice(int choice);
  void GoToTypedPage();
  // The table index of the selected row, -1 without one.
  int ChosenDocument() const;
  int ChosenPageCount() const;
  void ShowSimpleEntry(int index);
  void ResetSimpleFields(bool clearDocument);
  void RelistChosenFolder(bool messageWithoutCode);
  void ApplyModeSize();
  std::u16string FolderNameOf(int index) const;

  PagemillSettings& settings_;
  int mode_ = -1;
  SettingInfo settingInfo_;
  PasswordInfo passwordInfo_;
  std::unique_ptr<ScanBoxClient> client_;
  std::vector<std::u16string> folderNames_;
  BoxDocumentLists simpleLists_;
  SimpleModeCursor cursor_;
  int currentPage_ = 1;
  int rangeChoice_ = kRangeAll;
  std::optional<WindowSize> measured_[2];

  QWidget* advancedPanel_;
  QWidget* simplePanel_;
  QAction* advancedAction_ = nullptr;
  QAction* simpleAction_ = nullptr;
  // Advanced controls.
  QTreeWidget* tree_;
  QTreeWidget* list_;
  QCheckBox* previewCheck_;
  QPushButton* previousButton_;
  QPushButton* nextButton_;
  QLineEdit* pageEdit_;
  QRadioButton* rangeRadios_[3];
  QLineEdit* firstEdit_;
  QLineEdit* lastEdit_;
  QSpinBox* firstSpin_;
  QSpinBox* lastSpin_;
  QCheckBox* deleteCheck_;
  QPushButton* advancedSave_;
  QLabel* pageCountText_;
  PreviewPicture* picture_;
  // Simple controls: the fields and their buttons.
  QLabel* deviceField_;
  QLabel* boxField_;
  QLabel* fileNumberField_;
  QLabel* dateField_;
  QLabel* pagesField_;
  QLabel* colourField_;
  QLineEdit* destinationField_;
  QLabel* formatField_;
  QPushButton* simpleSave_;
};

}  // namespace pagemill
