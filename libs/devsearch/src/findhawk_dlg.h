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
  void SetAddress(const std::u16string& address) { m_strAddress = address; }
  void SetFlags(DWORD flags) { m_dwFlags = flags; }

  // After it closed: the chosen address and whether the user cancelled.
  const std::u16string& Address() const { return m_strAddress; }
  bool Cancelled() const { return m_bCancelled; }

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

  CFindhawkDLLApp& m_app;
  std::vector<CMfpAddr> m_devices;
  std::u16string m_strAddress;
  DWORD m_dwFlags = 0;
  bool m_bCancelled = true;

  QPushButton* m_pOk;
  QPushButton* m_pCancel;
  QPushButton* m_pRefresh;
  QLineEdit* m_pAddress;
  QTreeWidget* m_pList;
  QCheckBox* m_pChangePort;
  QLineEdit* m_pPort;
};
