#pragma once

// The device address dialog: the address text and HTTP port of the device holding the cover page
// store, with a Search button that hands the choice to the device search library when it is
// there. Widgets are named by their template ids.
#include <QDialog>
#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;

namespace leafwright {

class CIpAddressDlg : public QDialog {
 public:
  // The device search library is loaded by its file name, as the program loads modules.
  explicit CIpAddressDlg(QWidget* parent = nullptr, std::string searchLibrary = "tavfhawk.dll");

  // True when the address is not empty and the port reads wholly as a decimal from 1 to 65535;
  // enables OK exactly then.
  bool Validate(std::u16string* address = nullptr, std::uint16_t* port = nullptr);
  void OnSearch();

 protected:
  void accept() override;

 private:
  void OnInitDialog();

  std::string searchLibrary_;
  QLineEdit* address_ = nullptr;
  QLineEdit* port_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace leafwright
