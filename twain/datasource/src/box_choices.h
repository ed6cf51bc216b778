#pragma once

// The scan box page's download choices: resolution, page range with its two fields, pixel type,
// fixed image size with its size list, and delete after download. The choices a user makes take
// effect at once on the box browser (resolution conversion, range fields) and are reported, so the
// page can enable Save.
#include <QWidget>
#include <functional>
#include <vector>

#include "twain_datasource/box_browser.h"
#include "twain_datasource/box_page_rules.h"
#include "twain_datasource/module_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;

namespace tavds {

class BoxChoices : public QWidget {
 public:
  // Without `color` the Color pixel type is hidden. `changed` follows every choice the user makes.
  BoxChoices(QWidget* parent, BoxBrowser& browser, bool color, std::function<void()> changed);

  // Shows stored choices (indexes 0 to 2 and 6 to 8 of the record): a stored resolution switches
  // conversion to it, the range fields are enabled only for a page range, the size list only
  // with a fixed size.
  void Load(const BoxBrowserSettings& settings);
  // Writes the shown choices into indexes 0 to 2 and 6 to 8.
  void Read(BoxBrowserSettings& settings) const;
  // The chosen fixed size into the browser.
  void ApplyPaperSize();

  // The range fields' values, and the pages they may take (at least 1).
  void SetRangeFields(int from, int to);
  void LimitRange(int pages);

 private:
  void Choose(int id);
  void EnableRange(bool enable);
  void ClampRange(bool first);
  void FillSizeList();

  BoxBrowser& browser_;
  std::function<void()> changed_;
  QButtonGroup* resolutions_ = nullptr;
  QButtonGroup* ranges_ = nullptr;
  QButtonGroup* pixelTypes_ = nullptr;
  QButtonGroup* sizeSwitch_ = nullptr;
  QSpinBox* from_ = nullptr;
  QSpinBox* to_ = nullptr;
  QComboBox* sizes_ = nullptr;
  std::vector<PaperSize> shownSizes_;
  QCheckBox* deleteAfter_ = nullptr;
};

}  // namespace tavds
