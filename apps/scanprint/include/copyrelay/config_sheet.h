#pragma once

// The configuration sheet (Folder Settings, General, Network Settings) and the dialogs of the
// folder page: Detailed Folder Settings and the margin dialog. The pages edit copies; OK and Apply
// hand everything to the tray window, which saves the profile and registers the places on the
// device. Controls are named by their control numbers ("IDC_1014").
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <array>

#include "copyrelay/config_logic.h"

namespace copyrelay {

// Text `id` for a widget.
QString QText(UINT id);
// A warning box with text `id` and the application title, owned by `owner` (through the platform's
// hook in tests).
void WarningBox(UINT id, QWidget* owner = nullptr);

// The version box: the product, its version and the language file's version.
class CVersionDlg : public QDialog {
 public:
  explicit CVersionDlg(QWidget* parent = nullptr);
};

class CMarginDlg : public QDialog {
 public:
  CMarginDlg(const Margins& margins, bool metric, QWidget* parent = nullptr);
  ~CMarginDlg() override;  // the edits losing their focus as the dialog goes are no edits
  Margins Values() const { return values_; }

 private:
  void Take(int side, const QString& text);  // an edit changed
  void Step(int side, int position);         // a spin moved
  void Show(int side);                       // the edit's text from the value

  bool metric_;
  Margins values_;
  std::array<QLineEdit*, 4> edits_{};
  std::array<QSpinBox*, 4> spins_{};
  QWidget* preview_ = nullptr;  // the owner-drawn preview button 1037
};

class CFolderDetailDlg : public QDialog {
 public:
  // `shares` answers whether a folder is shared and gives the path registered for it.
  CFolderDetailDlg(const FolderRecord& record, int slot, const ShareLookup& shares, bool metric,
                   QWidget* parent = nullptr);
  // False when there is no printer (after text 500); otherwise shows the dialog modal.
  bool Run();
  FolderRecord Values() const;
  // Sets the folder as Browse would, when it is shared.
  bool ChooseFolder(const std::string& folder);
  void accept() override;

 private:
  void UpdateOk();

  FolderRecord record_;
  int slot_;
  const ShareLookup& shares_;
  bool metric_;
  QComboBox* printers_;
  QLineEdit *folder_, *name_, *account_, *password_;
  QPushButton* ok_;
};

class CConfigPPage : public QWidget {
 public:
  explicit CConfigPPage(const Profile& profile);
  GeneralSettings Values() const;

 private:
  void UpdateEnabling();
  QCheckBox *log_, *pop_, *delete_, *memory_;
  QSpinBox *day_, *hour_;
};

class CPortPPage : public QWidget {
 public:
  CPortPPage(CTrayWnd& tray, const Profile& profile);
  NetworkSettings Values() const;

 private:
  void UpdateEnabling();
  QLineEdit* address_;
  QSpinBox *http_, *https_;
  QCheckBox* secure_;
};

class CFolderPPage : public QWidget {
 public:
  CFolderPPage(CTrayWnd& tray, bool metric);
  // Reads the device's list again and fills the entries; false when the device did not answer.
  bool FillList();
  FolderPage& Page() { return page_; }
  QListWidget& List() { return *list_; }
  // Register/Edit and Erase of the selected entry; `detail` runs the detail dialog (tests give
  // their own answer).
  void RegisterEdit(const std::function<std::optional<FolderRecord>(const FolderRecord&, int)>& detail);
  void Erase();

 private:
  void Show();
  void Evaluate();

  CTrayWnd& tray_;
  bool metric_;
  FolderPage page_;
  QListWidget* list_;
  QPushButton *register_, *erase_;
  QLabel* noConnection_;
};

class CConfigPSheet : public QDialog {
 public:
  CConfigPSheet(CTrayWnd& tray, const Profile& profile, bool metric, QWidget* parent = nullptr);
  // Apply: saves and registers; the tray window's result (500: refused as changed meanwhile).
  int Apply();
  void accept() override;  // OK: Apply, and closes unless 500

  CFolderPPage& FolderPage() { return *folder_; }
  CConfigPPage& GeneralPage() { return *general_; }
  CPortPPage& NetworkPage() { return *network_; }
  QTabWidget& Tabs() { return *tabs_; }

 private:
  CTrayWnd& tray_;
  QTabWidget* tabs_;
  CFolderPPage* folder_;
  CConfigPPage* general_;
  CPortPPage* network_;
};

}  // namespace copyrelay
