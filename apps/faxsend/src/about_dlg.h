#pragma once

// CAboutDlg (dialog 100): the program's description, file version and legal notice from its
// version block, and the language file's version.
#include <QDialog>

#include "telesend/texts.h"

namespace telesend {

class CAboutDlg : public QDialog {
 public:
  // Title text 2121; the language line from the texts' language file version.
  CAboutDlg(const CTextSet& texts, QWidget* parent);
};

}  // namespace telesend
