#pragma once

// The device selection dialog: a USB device of this computer, a network device the search found,
// or one typed by address or host name; the HTTP and search ports; whether it is skipped at the
// next start. OK lists the chosen device's box root first, so a device that does not answer is
// never accepted. With automatic confirmation it confirms the stored device without showing
// itself, and shows itself (hiding the start-up window) only when that fails.
#include <QDialog>

#include <string>
#include <vector>

#include "pagemill/settings.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace pagemill {

class PagemillSettings;

class CSelectMfpDlg : public QDialog {
 public:
  CSelectMfpDlg(bool autoConfirm, QWidget* startupWindow, QWidget* parent);

  // Runs the dialog: Accepted after a confirmed choice (the record is then current).
  int Run();
  void Search();
  // The checks of OK; true when the record was made current.
  bool Confirm();
  // Set while OK's checks run, left set when they failed: the box tables may then hold another
  // device's listing.
  bool Busy() const { return busy_; }
  const std::vector<std::u16string>& BoxNames() const { return boxNames_; }

 private:
  void AddRow(const std::u16string& name, const std::u16string& address);
  void ShowDialog();
  void Refuse(unsigned text, unsigned caption);

  bool autoConfirm_;
  QWidget* startupWindow_;
  MFPInfo record_;
  std::vector<std::u16string> internalNames_;
  std::vector<std::u16string> boxNames_;
  bool busy_ = false;
  QTreeWidget* list_;
  QCheckBox* typedCheck_;
  QLineEdit* addressEdit_;
  QLineEdit* httpPortEdit_;
  QLineEdit* searchPortEdit_;
  QCheckBox* skipCheck_;
};

// Runs the selection dialog; on OK the settings take the new device record and the current
// SettingInfo's device name becomes the typed address or the machine name: 1. Otherwise -1 when
// a confirmation had started and failed, else 0.
int SelectDeviceAtStart(QWidget* startupWindow, bool autoConfirm, PagemillSettings& settings, QWidget* parent,
                        std::vector<std::u16string>* boxNames = nullptr);

}  // namespace pagemill
