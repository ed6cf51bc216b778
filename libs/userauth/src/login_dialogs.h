#pragma once

// The three dialogs of the login flow. Controls carry the names of their control ids as
// objectName; texts come from the library's texts.
#include <QDialog>
#include <QString>

#include "platform/types.h"
#include "tavugate/tavugate.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

inline constexpr int kMaxUserIdChars = 64;
inline constexpr int kMaxPasswordChars = 28;

// A port typed into a port edit: 1 to 65535, or nothing.
bool IsValidPortText(const QString& text);

// Dialog 2000: port and protocol to try when the device does not answer.
class CUserAuthenCommDlg : public QDialog {
 public:
  // `printerEx` (may be null) can keep secure communications off.
  CUserAuthenCommDlg(QWidget* parent, const AuthenticationPrinterExW* printerEx);

  bool secure_ = false;
  UINT httpPort_ = 80;
  UINT httpsPort_ = 443;

  int exec() override;
  void accept() override;

 private:
  void OnSecureClicked();
  void EnablePortFields();
  void UpdateOk();
  QLineEdit* ActiveEdit() const;

  const AuthenticationPrinterExW* printerEx_;
  QLabel* httpLabel_;          // 2105
  QLineEdit* httpPortEdit_;    // 2100
  QLabel* httpRangeLabel_;     // 2106
  QLabel* httpsLabel_;         // 2107
  QLineEdit* httpsPortEdit_;   // 2108
  QLabel* httpsRangeLabel_;    // 2109
  QCheckBox* secureCheck_;     // 2102
  QPushButton* okButton_;      // 1
  QPushButton* cancelButton_;  // 2
};

// Dialog 2002: the user types a user ID and password.
class CUserAuthenEditModeDlg : public QDialog {
 public:
  explicit CUserAuthenEditModeDlg(QWidget* parent);

  QString userId_;
  QString password_;

  void accept() override;

 private:
  QLineEdit* userIdEdit_;    // 2104
  QLineEdit* passwordEdit_;  // 2112
  QPushButton* okButton_;
};

// Dialog 2001: the user picks a name from the device's list and types the password.
class CUserAuthenUserModeDlg : public QDialog {
 public:
  CUserAuthenUserModeDlg(QWidget* parent, const AuthenticationUserInfoW* list, int count);

  int selected_ = -1;
  QString password_;

  void accept() override;

 private:
  QListWidget* list_;        // 2103
  QLineEdit* passwordEdit_;  // 2112
};
