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

  bool m_bSecure = false;
  UINT m_nHttpPort = 80;
  UINT m_nHttpsPort = 443;

  int exec() override;
  void accept() override;

 private:
  void OnSecureClicked();
  void EnablePortFields();
  void UpdateOk();
  QLineEdit* ActiveEdit() const;

  const AuthenticationPrinterExW* m_pPrinterEx;
  QLabel* m_pHttpLabel;     // 2105
  QLineEdit* m_pHttpPort;   // 2100
  QLabel* m_pHttpRange;     // 2106
  QLabel* m_pHttpsLabel;    // 2107
  QLineEdit* m_pHttpsPort;  // 2108
  QLabel* m_pHttpsRange;    // 2109
  QCheckBox* m_pSecure;     // 2102
  QPushButton* m_pOk;       // 1
  QPushButton* m_pCancel;   // 2
};

// Dialog 2002: the user types a user ID and password.
class CUserAuthenEditModeDlg : public QDialog {
 public:
  explicit CUserAuthenEditModeDlg(QWidget* parent);

  QString m_strUserId;
  QString m_strPassword;

  void accept() override;

 private:
  QLineEdit* m_pUserId;    // 2104
  QLineEdit* m_pPassword;  // 2112
  QPushButton* m_pOk;
};

// Dialog 2001: the user picks a name from the device's list and types the password.
class CUserAuthenUserModeDlg : public QDialog {
 public:
  CUserAuthenUserModeDlg(QWidget* parent, const AuthenticationUserInfoW* list, int count);

  int m_nSelected = -1;
  QString m_strPassword;

  void accept() override;

 private:
  QListWidget* m_pList;    // 2103
  QLineEdit* m_pPassword;  // 2112
};
