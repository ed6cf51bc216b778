#pragma once

// "About": the product, the program's file version and legal notice from its version resource,
// and the version of the localized string file. Modeless; the main frame keeps its one instance
// in a SingletonWnd, so OK, Cancel and Escape destroy it. A failure while it is made (no version
// resource) is thrown to the command that opened it, and no window stays.
#include <QDialog>

namespace Watchpost::UI {

class AboutDlg : public QDialog {
 public:
  explicit AboutDlg(QWidget* parent = nullptr);
  AboutDlg(const AboutDlg&) = delete;
  AboutDlg& operator=(const AboutDlg&) = delete;
};

}  // namespace Watchpost::UI
