#pragma once

// The printer settings of the user's default queue, which the page setup keeps in line with the
// template, and the Page Setup dialog.
#include <QDialog>
#include <string>
#include <vector>

#include "leafwright/printer_defaults.h"
#include "platform/spooler_types.h"

class QComboBox;
class QRadioButton;

namespace leafwright {

class CDrawDoc;
class CDrawView;

// The default queue's name and its driver's settings record (public and private parts).
class DefaultPrinterSettings : public PrinterDefaults {
 public:
  // Reads the default queue's settings through its driver; false without a default queue.
  bool Load();
  bool Loaded() const { return !devmode_.empty(); }
  const std::u16string& Queue() const { return queue_; }
  const DEVMODEW* DevMode() const;
  // Paper size code, its width and length (tenths of a millimetre) and the orientation.
  void Set(std::int16_t paperCode, std::int16_t orientation) override;

 private:
  std::u16string queue_;
  std::vector<unsigned char> devmode_;
};

// The paper's width and length in tenths of a millimetre of a paper size code (0, 0 unknown).
std::pair<std::int16_t, std::int16_t> PaperDimensions(std::int16_t paperCode);

class CPaperSetupDlg : public QDialog {
 public:
  CPaperSetupDlg(CDrawDoc& document, DefaultPrinterSettings& printer, bool letterLocale, QWidget* parent = nullptr);
  QComboBox& PaperList() { return *paper_; }
  QRadioButton& Landscape() { return *landscape_; }
  // Stores the choice in the document and the default printer's settings.
  void accept() override;

 private:
  CDrawDoc& document_;
  DefaultPrinterSettings& printer_;
  QComboBox* paper_ = nullptr;
  QRadioButton* portrait_ = nullptr;
  QRadioButton* landscape_ = nullptr;
};

}  // namespace leafwright
