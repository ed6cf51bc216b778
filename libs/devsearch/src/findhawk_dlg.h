#pragma once

// CFindhawkDlg: "Device Search". The user types a device address or picks one of the devices of
// the last search, may search again (Refresh) and may change the search port.
#include <QDialog>

#include <string>
#include <vector>

#include "mfp_addr.h"
#include "platform/types.h"

class CFindhawkDLLApp;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CFindhawkDlg : public QDialog {
 public:
  CFindhawkDlg(CFindhawkDLLApp& app, QWidget* parent);

  // Set before the dialog is shown.
  void SetAddress(const std::u16string& address) { address_ = address; }
  void SetFlags(DWORD flags) { flags_ = flags; }

  // After it closed: the chosen address and whether the user cancelled.
  const std::u16string& Address() const { return address_; }
  bool Cancelled() const { return cancelled_; }

  int exec() override;
  void accept() override;
  void reject() override;

 private:
  void OnInitDialog();
  void FillList(const std::vector<CMfpAddr>& devices);
  void OnAddressChanged();
  void OnPortChanged();
  void OnSelectionChanged();
  void OnChangePortClicked();
  void OnRefresh();

  CFindhawkDLLApp& app_;
  std::vector<CMfpAddr> devices_;
  std::u16string address_;
  DWORD flags_ = 0;
  bool cancelled_ = true;

  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* refreshButton_;
  QLineEdit* addressEdit_;
  QTreeWidget* list_;
  QCheckBox* changePortCheck_;
  QLineEdit* portEdit_;
};
