#pragma once

// CEtcDlg: the "Other Setting" page of the send view: the cover page (attached or not, which one,
// its subject and content), the file format and the transmission report.
#include <QWidget>
#include <vector>

#include "telesend/address_data_file.h"
#include "telesend/device_data.h"
#include "telesend/texts.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QLabel;

namespace telesend {

class CEtcDlg : public QWidget {
 public:
  CEtcDlg(const CTextSet& texts, QWidget* parent);

  // The page's values within `settings` (cover page, its position, subject, content, format,
  // report), to and from the controls.
  void StoreValues(SendSettings& settings) const;
  void ShowValues(const SendSettings& settings);
  // The initial values: "Do not attach", position 0, no texts, TIFF, report Off.
  void InitialValue();

  // The worker's cover page list; `position` is selected when the list has it.
  void SetCoverPages(const std::vector<CoverPageItem>& pages, int position);
  bool CoverPageListEmpty() const;
  // The id of the selected cover page; -1 when none is selected.
  int SelectedCoverPageId() const;

  void OnBnClickedRadioNoCover();
  void OnBnClickedRadioCover();

 private:
  void EnableCoverControls(bool enabled);

  QRadioButton* noCover_;
  QRadioButton* cover_;
  QComboBox* coverPages_;
  QLineEdit* subject_;
  QPlainTextEdit* content_;
  QLabel* coverLabels_[4];
  QRadioButton* formats_[3];  // TIFF-S, TIFF, PDF
  QRadioButton* reports_[2];  // Off, On
  int coverPagePosition_ = 0;
};

}  // namespace telesend
