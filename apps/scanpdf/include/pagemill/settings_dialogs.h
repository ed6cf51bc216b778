#pragma once

// The main dialog's three small dialogs: the basic settings (the saving preferences), the box
// password of a protected folder, and the about box. Controls are named by their numbers; texts
// come from the dialogs' text tables. Their results become the current records at once.
#include <QDialog>

#include <string>
#include <vector>

#include "pagemill/settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace pagemill {

inline constexpr int kMaxDestinationChars = 240;

class CBasicSettingDlg : public QDialog {
 public:
  // `boxNames`: the folder names offered, without the box root.
  CBasicSettingDlg(std::vector<std::u16string> boxNames, QWidget* parent);

  void Browse();
  // Checks the destination and makes the settings current; false (the dialog stays) on a refusal.
  bool Confirm();

 private:
  SettingInfo settings_;
  QComboBox* boxList_;
  QLineEdit* folderEdit_;
  QButtonGroup* colourGroup_;
  QButtonGroup* monoGroup_;
  QButtonGroup* modeGroup_;
  QCheckBox* deleteCheck_;
};

class CPasswordDlg : public QDialog {
 public:
  explicit CPasswordDlg(QWidget* parent);
  // Makes the entered password and the "Save Password" state current.
  void Confirm();

 private:
  QLineEdit* passwordEdit_;
  QCheckBox* saveCheck_;
};

class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent);
};

// 1 after OK, `settings` then the new current record; 0 after Cancel. `folderNames` with the root
// first, as the root listing gives them.
int RunBasicSettings(SettingInfo& settings, QWidget* parent, const std::vector<std::u16string>& folderNames);
// 1 after OK (the current PasswordInfo holds what was entered), 0 after Cancel.
int RunPasswordDialog(QWidget* parent);

}  // namespace pagemill
