/*
 * Builds the download choices as radio groups, two range fields, a size list and a check box, and
 * carries them between the widgets, the stored record and the box browser. Load shows a record and
 * Read writes the widgets back into one. A click goes through Choose, which applies its effect to
 * the browser or the widgets before calling the callback. The range fields go to the browser by
 * SetRangeFields and ClampRange, the paper size only by ApplyPaperSize.
 */
#include "box_choices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "box_views.h"
#include "twain_datasource/capabilities.h"
#include "twain_datasource/dialog_text.h"

namespace tavds {
namespace {

constexpr DialogText kResolutionGroup{"1058", 20201, "&Resolution"};
// The control texts double as data: RadioGroup turns them into button ids, which Choose compares
// and Read stores, so changing one changes what a stored record means.
constexpr DialogText kResolutions[] = {
    {"1024", 20202, "No change"}, {"1025", 20203, "200dpi"}, {"1026", 20204, "300dpi"}, {"1027", 20205, "400dpi"}};
constexpr DialogText kRangeGroup{"1059", 20206, "&Page range"};
constexpr DialogText kRanges[] = {{"1019", 20207, "Current page"}, {"1020", 20208, "All"}, {"1021", 20209, "Pages"}};
constexpr DialogText kPixelGroup{"1060", 20212, "Pi&xel type"};
constexpr DialogText kPixelTypes[] = {
    {"1088", 30003, "No change"}, {"1089", 20213, "B/W"}, {"1090", 20214, "Grayscale"}, {"1091", 30004, "Color"}};
constexpr DialogText kEraseGroup{"1061", 20215, "Erase document(s)"};
constexpr DialogText kDeleteAfter{"1046", 20216, "Delete &after download"};
constexpr DialogText kSizeGroup{"1062", 20217, "&Fixed image size"};
constexpr DialogText kSizeSwitch[] = {{"1004", 20218, "Off"}, {"1005", 20219, "On"}};
// Must match the control texts in kSizeSwitch, since the buttons get their ids from those.
constexpr int kSizeOff = 1004, kSizeOn = 1005;
constexpr int kFieldDigits = 4;

// The resolution of a resolution choice 1025 to 1027.
float DpiOf(DWORD choice) { return choice == kResolution200 ? 200.0f : choice == kResolution300 ? 300.0f : 400.0f; }

// A group of radio buttons whose ids are their control ids.
QGroupBox* RadioGroup(QWidget* parent, const DialogText& title, const DialogText* buttons, std::size_t count,
                      QButtonGroup*& group) {
  // The box owns the layout, the buttons and the group handed back through `group`; the
  // constructor later adds further widgets to the same layout.
  auto* box = new QGroupBox(DialogTextOf(title), parent);
  box->setObjectName(title.control);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  for (std::size_t i = 0; i < count; ++i) {
    auto* radio = new QRadioButton(DialogTextOf(buttons[i]), box);
    radio->setObjectName(buttons[i].control);
    group->addButton(radio, std::atoi(buttons[i].control));
    layout->addWidget(radio);
  }
  return box;
}

}  // namespace

BoxChoices::BoxChoices(QWidget* parent, BoxBrowser& browser, bool color, std::function<void()> changed)
    : QWidget(parent), browser_(browser), changed_(std::move(changed)) {
  auto* resolution = RadioGroup(this, kResolutionGroup, kResolutions, std::size(kResolutions), resolutions_);
  auto* range = RadioGroup(this, kRangeGroup, kRanges, std::size(kRanges), ranges_);
  from_ = new QSpinBox(this);
  from_->setObjectName("1022");
  to_ = new QSpinBox(this);
  to_->setObjectName("1023");
  for (QSpinBox* spin : {from_, to_}) {
    // Only page 1 can be entered until LimitRange gives the page count of a document.
    spin->setRange(1, 1);
    // The spin box keeps its own number check; the field takes no more and no input method.
    spin->findChild<QLineEdit*>()->setMaxLength(kFieldDigits);
    spin->setAttribute(Qt::WA_InputMethodEnabled, false);
    spin->setContextMenuPolicy(Qt::NoContextMenu);
    range->layout()->addWidget(spin);
  }
  connect(from_, &QSpinBox::editingFinished, this, [this] { ClampRange(true); });
  connect(to_, &QSpinBox::editingFinished, this, [this] { ClampRange(false); });
  auto* pixel = RadioGroup(this, kPixelGroup, kPixelTypes, std::size(kPixelTypes), pixelTypes_);
  // Without "Color" no colour output can be chosen.
  pixelTypes_->button(kPixelColor)->setVisible(color);
  auto* size = RadioGroup(this, kSizeGroup, kSizeSwitch, std::size(kSizeSwitch), sizeSwitch_);
  sizes_ = new QComboBox(this);
  sizes_->setObjectName("1003");
  size->layout()->addWidget(sizes_);
  auto* erase = new QGroupBox(DialogTextOf(kEraseGroup), this);
  erase->setObjectName(kEraseGroup.control);
  deleteAfter_ = new QCheckBox(DialogTextOf(kDeleteAfter), erase);
  deleteAfter_->setObjectName(kDeleteAfter.control);
  (new QVBoxLayout(erase))->addWidget(deleteAfter_);
  // idClicked, activated and clicked come from user actions only, so the setChecked and
  // setCurrentIndex calls in Load do not reach Choose or the callback. One slot can serve all four
  // groups because their ids are distinct.
  for (QButtonGroup* group : {resolutions_, ranges_, pixelTypes_, sizeSwitch_})
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { Choose(id); });
  // 0 is the id of no radio button, so Choose has no effect of its own to apply and just reports
  // the change.
  connect(sizes_, &QComboBox::activated, this, [this] { Choose(0); });
  connect(deleteAfter_, &QCheckBox::clicked, this, [this] { Choose(0); });
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  int column = 0;
  for (QGroupBox* group : {resolution, range, pixel, size, erase}) layout->addWidget(group, 0, column++);
  FillSizeList();
}

void BoxChoices::FillSizeList() {
  int selected = -1;
  for (const PaperSize& size : PaperSizes(UsPaperSizes(), ReadSettingInt("Size", 1) != 0)) {
    const std::string text = ModuleText(size.textId);
    if (text.empty()) continue;
    // Takes the index before the push, counting only sizes that have a text: if the first of three
    // sizes is skipped and the third is the default, `selected` is 1. This keeps shownSizes_ and
    // the list's rows in step, as ApplyPaperSize needs.
    if (size.isDefault) selected = static_cast<int>(shownSizes_.size());
    shownSizes_.push_back(size);
    sizes_->addItem(Local(text));
  }
  sizes_->setCurrentIndex(selected >= 0 ? selected : 0);
}

void BoxChoices::Load(const BoxBrowserSettings& stored) {
  // The accessors are the ones Read assigns through, so they are used on a copy and the caller's
  // record stays unchanged.
  BoxBrowserSettings settings = stored;
  const DWORD resolution = settings.Resolution();
  browser_.convertResolution = resolution >= kResolution200 && resolution <= kResolution400;
  if (browser_.convertResolution) SetCurrentResolution(DpiOf(resolution), DpiOf(resolution));
  // button() finds a button by id, so the stored resolution, pixel type and page range must each
  // be an id of their group.
  resolutions_->button(static_cast<int>(resolution))->setChecked(true);
  pixelTypes_->button(static_cast<int>(settings.PixelType()))->setChecked(true);
  ranges_->button(static_cast<int>(settings.PageRange()))->setChecked(true);
  EnableRange(settings.PageRange() == kPageRange);
  deleteAfter_->setChecked(settings.DeleteAfterDownload() != 0);
  sizeSwitch_->button(settings.FixedSize() == 1 ? kSizeOn : kSizeOff)->setChecked(true);
  // An index beyond the shown sizes, possible when the list is shorter than when it was stored,
  // leaves the default from FillSizeList selected.
  if (settings.SizeIndex() < shownSizes_.size()) sizes_->setCurrentIndex(static_cast<int>(settings.SizeIndex()));
  sizes_->setEnabled(settings.FixedSize() == 1);
}

void BoxChoices::Read(BoxBrowserSettings& settings) const {
  settings.Resolution() = static_cast<DWORD>(resolutions_->checkedId());
  settings.PageRange() = static_cast<DWORD>(ranges_->checkedId());
  settings.PixelType() = static_cast<DWORD>(pixelTypes_->checkedId());
  settings.DeleteAfterDownload() = deleteAfter_->isChecked() ? 1 : 0;
  settings.FixedSize() = sizeSwitch_->checkedId() == kSizeOn ? 1 : 0;
  // An empty list has the current index -1, which is stored as 0 rather than wrapping to a huge
  // DWORD.
  settings.SizeIndex() = static_cast<DWORD>(std::max(sizes_->currentIndex(), 0));
}

void BoxChoices::ApplyPaperSize() {
  const int size = sizes_->currentIndex();
  if (size < 0 || static_cast<std::size_t>(size) >= shownSizes_.size()) return;
  browser_.paperWidth = shownSizes_[size].width;
  browser_.paperHeight = shownSizes_[size].height;
}

// A choice the user made: its effect, then the report.
void BoxChoices::Choose(int id) {
  const auto choice = static_cast<DWORD>(id);
  if (choice == kResolutionNoChange) browser_.convertResolution = false;
  // For example, 1026 sets 300 dpi on both axes and turns conversion on. "No change" only turns
  // conversion off and leaves the current resolution as it was.
  if (choice >= kResolution200 && choice <= kResolution400) {
    SetCurrentResolution(DpiOf(choice), DpiOf(choice));
    browser_.convertResolution = true;
  }
  if (choice == kPageCurrent || choice == kPageAll) {
    EnableRange(false);
    SetRangeFields(1, 1);
  }
  if (choice == kPageRange) EnableRange(true);
  if (id == kSizeOff || id == kSizeOn) sizes_->setEnabled(id == kSizeOn);
  // Comes last so that the callback sees the browser and the fields already updated.
  changed_();
}

void BoxChoices::EnableRange(bool enable) {
  from_->setEnabled(enable);
  to_->setEnabled(enable);
}

void BoxChoices::SetRangeFields(int from, int to) {
  from_->setValue(from);
  to_->setValue(to);
  // Reads the values back because a spin box limits what it is given: with a limit of 5, a `to` of
  // 9 reaches the browser as 5. LimitRange therefore has to come before this for a new document.
  browser_.SetRangeFields(from_->value(), to_->value());
}

void BoxChoices::LimitRange(int pages) {
  // Lowering the limit also pulls down a larger value in the field, but the browser keeps its old
  // numbers until SetRangeFields or ClampRange runs.
  from_->setRange(1, std::max(pages, 1));
  to_->setRange(1, std::max(pages, 1));
}

// Clamping when a range field loses the focus: the other field follows so the range holds.
void BoxChoices::ClampRange(bool first) {
  const ScanBoxDocumentEntry* document = browser_.Document(browser_.CurrentDocument());
  // Without a current document the limit is 1, so both fields end up at 1.
  const int pages = std::max(document ? static_cast<int>(document->pages) : 0, 1);
  if (first) {
    const int value = std::clamp(from_->value(), 1, pages);
    from_->setValue(value);
    // The field just edited wins. With 2 to 3 shown, entering 4 in the first field gives 4 to 4;
    // with 4 to 5 shown, entering 2 in the second gives 2 to 2.
    if (to_->value() < value) to_->setValue(value);
  } else {
    const int value = std::clamp(to_->value(), 1, pages);
    to_->setValue(value);
    if (value < from_->value()) from_->setValue(value);
  }
  browser_.SetRangeFields(from_->value(), to_->value());
}

}  // namespace tavds
