/*
 * Builds the property dialog for the selected objects and writes what it collected back into them.
 * CPropertyHelp creates the tab pages over one shared ObjectConfigResults; the config and rate
 * pages each hold a reference to their own part, set its visited flag on construction and fill it
 * from their widgets when accept calls OnOK. ApplyObjectConfig later reads those parts, skips the
 * ones not visited, changes each object in the editor's selection and clears the flags. The pages
 * read the selection when they are built, so it must be in place before the dialog is constructed.
 */
#include "leafwright/object_config.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "leafwright/colour_setup.h"
#include "leafwright/draw_view.h"
#include "leafwright/font_setup.h"
#include "leafwright/editor_state.h"
#include "leafwright/localized_strings.h"
#include "leafwright/menu_texts.h"
#include "platform/text.h"

namespace leafwright {

namespace {

// Styles 0 and 1 share pen style 0 and differ only in width: ApplyObjectConfig lets style 1 keep
// the chosen weight.
constexpr std::uint32_t kPenDashStyles[] = {0, 0, 2, 1, 3, 4};  // by line style index: dot 2, dash 1...

QString Localized(int id) { return QString::fromStdU16String(LocalizedText(id)); }

// Kinds 0 and 1 fall outside the range. A lone object inside it gets the rate page instead of the
// font page, and the config page locks its order controls.
bool IsFieldObject(const CDrawObj& object) { return object.fieldKind >= 2 && object.fieldKind <= 29; }

// The one-line extent of the object's text in its font, in logical units.
void GrowToText(CDrawObj& object, const DocRect& page) {
  QFont font(QString::fromStdU16String(platform::AnsiToWide(object.font.faceName)));
  // The stored height can be negative, and Qt needs a pixel size above zero, so the sign is
  // dropped and 1 is the floor.
  font.setPixelSize(std::max(1, std::abs(object.font.height)));
  const QFontMetrics metrics(font);
  const QString text = QString::fromStdU16String(platform::AnsiToWide(object.text));
  const int width = metrics.horizontalAdvance(text), height = metrics.height();
  DocRect& r = object.position;
  // Logical y grows upwards, so the top edge is the larger of the two values whichever way round
  // the rectangle is stored.
  const int left = std::min(r.left, r.right), top = std::max(r.top, r.bottom);
  // A box that holds the text in both directions stays as it is. If either is too small, both take
  // the text's extent, so a box of 200 by 20 around a text of 60 by 27 becomes 60 by 27.
  if (std::abs(r.right - r.left) >= width && std::abs(r.top - r.bottom) >= height) return;
  // The top-left corner stays fixed and the box extends right and down, cut off at the page's
  // right and bottom edges.
  object.MoveTo(DocRect{left, top, std::min(left + width, page.right), std::max(top - height, page.bottom)});
}

}  // namespace

// Turns a line weight into a whole pen width. The two thinnest weights give 1; others round to the
// nearest whole, with an exact half going down: 0.75 gives 1, 1.5 gives 1 and 2.75 gives 3.
std::int32_t PenWidthOfWeight(float weight) {
  if (weight == 0.25f || weight == 0.5f) return 1;
  const float whole = std::floor(weight);
  return static_cast<std::int32_t>(whole) + (weight - whole > 0.5f ? 1 : 0);
}

// Applies the visited parts to every selected object, then the order action. The undo snapshot has
// to come before the loop, since it must hold the state from before the first change.
void ApplyObjectConfig(CDrawView& view, ObjectConfigResults& results) {
  view.OnMoveTool();
  view.TakeUndoSnapshot();
  EditorState& e = Editor();
  for (CDrawObj* object : e.SelectionList) {
    if (results.font.visited) {
      object->font = results.font.font;
      object->textColour = results.font.colour;
      object->fontColourName = results.font.colourName;
    }
    // The font height is rebuilt only if a magnification really changed, so an untouched rate page
    // leaves the font and the box alone.
    if (results.rate.visited && (results.rate.vertical != object->verticalMagnification ||
                                 results.rate.horizontal != object->horizontalMagnification)) {
      object->verticalMagnification = results.rate.vertical;
      object->horizontalMagnification = results.rate.horizontal;
      // The larger magnification sets the height: 2 and 3 give -81. This must precede GrowToText,
      // which measures the text with the new height.
      object->font.height = -27 * std::max(results.rate.vertical, results.rate.horizontal);
      GrowToText(*object, e.PageBounds);
    }
    if (results.colours.visited) {
      const ColourPageResult& c = results.colours;
      object->brush = {c.brushStyle, c.fillColour, c.hatch};
      object->fillColourName = c.fillName;
      object->lineColourName = c.lineName;
      object->pen.colour = c.penColour;
      // A weight of 0 means no outline: width 0 and penFlag 0, while the object's previous
      // lineWeight is kept.
      const std::int32_t width = c.lineWeight != 0 ? PenWidthOfWeight(c.lineWeight) : 0;
      object->penFlag = c.lineWeight != 0 ? 1 : 0;
      if (c.lineWeight != 0) object->lineWeight = c.lineWeight;
      // An index outside 0 to 5 falls back to 0, which keeps the lookup in kPenDashStyles within
      // its six entries.
      const int style = c.lineStyle >= 0 && c.lineStyle <= 5 ? c.lineStyle : 0;
      object->pen.style = kPenDashStyles[style];
      // Only style 1 draws at the chosen weight; the others are one unit wide. Weight 3 gives
      // width 3 with style 1 but width 1 with style 2.
      const std::int32_t styledWidth = style >= 2 || style == 0 ? 1 : width;
      object->pen.widthX = object->pen.widthY = c.lineWeight == 0 ? 0 : styledWidth;
      object->semitransparent = c.semitransparent;
      // The page's own brushFlag counts only when the fill name equals string 62521; with any
      // other fill name the flag is 1.
      object->brushFlag = c.fillName == CLrcText().GetString(62521) ? c.brushFlag : 1;
    }
    if (results.config.visited) object->alignment = results.config.alignment;
  }
  // Reordering applies to a single object only, matching the config page, which disables the order
  // controls for larger selections.
  if (results.config.visited && e.SelectionList.size() == 1) {
    switch (results.config.orderAction) {
      case 0:
        view.OnBringToFront();
        break;
      case 1:
        view.OnSendToBack();
        break;
      case 2:
        view.MoveForwardBy(results.config.forwardSteps);
        break;
      case 3:
        view.MoveBackwardBy(results.config.backwardSteps);
        break;
    }
  }
  e.DragState = 3;
  view.GetDocument().SetModifiedFlag();
  e.UndoAvailable = 1;
  view.CloseTextEditors();
  view.OnUpdate(kHintAll);
  // Clearing the flags keeps a later call from applying the same results again unless a page is
  // built anew.
  results.font.visited = results.colours.visited = results.config.visited = results.rate.visited = false;
}

// Fills the page from the current selection and works out the limits that OnOK later subtracts
// from. The widgets belong to their Qt parents, so nothing is deleted by hand.
CConfigSetup::CConfigSetup(CDrawView& view, ConfigPageResult& result, QWidget* parent)
    : QWidget(parent), result_(result) {
  setObjectName("141");
  auto* layout = new QVBoxLayout(this);
  auto* textGroup = new QGroupBox(Localized(62617), this);
  textGroup->setObjectName("1020");
  auto* textRow = new QGridLayout(textGroup);
  auto* alignLabel = new QLabel(Localized(62610), textGroup);
  alignLabel->setObjectName("1053");
  alignment_ = new QComboBox(textGroup);
  alignment_->setObjectName("1024");
  for (int id : {62551, 62552, 62553}) alignment_->addItem(Localized(id));
  alignLabel->setBuddy(alignment_);
  textRow->addWidget(alignLabel, 0, 0);
  textRow->addWidget(alignment_, 0, 1);
  layout->addWidget(textGroup);
  auto* orderGroup = new QGroupBox(Localized(62618), this);
  orderGroup->setObjectName("1021");
  auto* grid = new QGridLayout(orderGroup);
  const int texts[] = {62611, 62612, 62614, 62616};
  for (int i = 0; i < 4; ++i) {
    choices_[i] = new QRadioButton(Localized(texts[i]), orderGroup);
    choices_[i]->setObjectName(QString::number(1010 + i));
    grid->addWidget(choices_[i], i, 0);
    connect(choices_[i], &QRadioButton::clicked, this, [this, i] { Choose(i); });
  }
  forward_ = new QLineEdit(orderGroup);
  forward_->setObjectName("1014");
  backward_ = new QLineEdit(orderGroup);
  backward_->setObjectName("1015");
  for (QLineEdit* edit : {forward_, backward_}) edit->setValidator(new QIntValidator(0, 9999, edit));
  grid->addWidget(forward_, 2, 1);
  grid->addWidget(new QLabel(Localized(62613), orderGroup), 2, 2);
  grid->addWidget(backward_, 3, 1);
  grid->addWidget(new QLabel(Localized(62615), orderGroup), 3, 2);
  layout->addWidget(orderGroup);

  // The counts: with one object selected at place P of N, forward N - P and backward P + 1.
  const auto& selection = Editor().SelectionList;
  const auto& objects = view.GetDocument().Objects();
  const int n = int(objects.size());
  int position = 0;
  if (selection.size() == 1) {
    // An object the document does not hold yields an index past the end, and position then stays
    // 0.
    const std::size_t index = view.GetDocument().IndexOf(selection.front());
    if (index < objects.size()) position = int(index);
  }
  // With 5 objects and the selected one at index 1, the forward field starts at 4 and the backward
  // field at 2. A page with one object or none uses 1 for both.
  forwardMax_ = n <= 1 ? 1 : n - position;
  backwardMax_ = n <= 1 ? 1 : position + 1;
  forward_->setText(QString::number(forwardMax_));
  backward_->setText(QString::number(backwardMax_));

  bool orderEnabled = selection.size() <= 1;
  bool alignEnabled = true;
  for (const CDrawObj* object : selection) {
    // One object that has neither the text box flag nor a field kind is enough to disable
    // alignment for the whole selection.
    if (object->textBoxFlag == 0 && object->fieldKind == 0) alignEnabled = false;
    // The list order runs against the stored values: 3 is item 0, 2 is item 1 and anything else is
    // item 2. OnOK holds the reverse mapping, so the two must change together. Several selected
    // objects start at item 2.
    alignment_->setCurrentIndex(selection.size() > 1 ? 2 : object->alignment == 3 ? 0 : object->alignment == 2 ? 1 : 2);
    if (IsFieldObject(*object)) orderEnabled = false;
  }
  alignment_->setEnabled(alignEnabled);
  SetItemLabel(this, 1053, alignEnabled, 62610);
  for (QWidget* w :
       {static_cast<QWidget*>(choices_[0]), static_cast<QWidget*>(choices_[1]), static_cast<QWidget*>(choices_[2]),
        static_cast<QWidget*>(choices_[3]), static_cast<QWidget*>(forward_), static_cast<QWidget*>(backward_)})
    w->setEnabled(orderEnabled);
  choices_[2]->setChecked(true);
  // setChecked does not emit clicked, so Choose is called directly to store the action and set the
  // two fields.
  Choose(2);
  // Choose has just enabled the forward field, so it is switched off again when ordering is
  // locked.
  if (!orderEnabled) forward_->setEnabled(false);
  result_.visited = true;
}

// Stores the action as soon as a button is clicked, not on OK, and leaves editable only the number
// field that belongs to it.
void CConfigSetup::Choose(int action) {
  result_.orderAction = action;
  forward_->setEnabled(action == 2);
  backward_->setEnabled(action == 3);
}

// The fields hold places, not distances, so the steps are the starting value minus the entered
// one: 4 changed to 1 gives 3 steps, and an untouched field gives 0. An empty field reads as 0,
// and a zero in either field cancels both moves.
void CConfigSetup::OnOK() {
  const int forward = forward_->text().toInt(), backward = backward_->text().toInt();
  if (forward <= 0 || backward <= 0) {
    result_.forwardSteps = result_.backwardSteps = 0;
  } else {
    result_.forwardSteps = forwardMax_ - forward;
    result_.backwardSteps = backwardMax_ - backward;
  }
  const int item = alignment_->currentIndex();
  result_.alignment = item == 0 ? 3 : item == 1 ? 2 : 1;
}

// Offers magnifications 1 to 4 in each direction, where list index is value minus one. With
// several objects selected, the last one's values remain in the lists.
CRateDlg::CRateDlg(RatePageResult& result, QWidget* parent) : QWidget(parent), result_(result) {
  setObjectName("177");
  auto* layout = new QGridLayout(this);
  const std::pair<const char*, int> rows[] = {{"1057", 62646}, {"1058", 62647}};
  for (int row = 0; row < 2; ++row) {
    auto* label = new QLabel(Localized(rows[row].second), this);
    label->setObjectName(rows[row].first);
    auto* combo = new QComboBox(this);
    combo->setObjectName(row == 0 ? "1043" : "1044");
    for (const char* item : {"1", "2", "3", "4"}) combo->addItem(item);
    label->setBuddy(combo);
    layout->addWidget(label, row, 0);
    layout->addWidget(combo, row, 1);
    (row == 0 ? vertical_ : horizontal_) = combo;
  }
  for (const CDrawObj* object : Editor().SelectionList) {
    vertical_->setCurrentIndex(object->verticalMagnification - 1);
    horizontal_->setCurrentIndex(object->horizontalMagnification - 1);
  }
  result_.visited = true;
}

void CRateDlg::OnOK() {
  result_.vertical = vertical_->currentIndex() + 1;
  result_.horizontal = horizontal_->currentIndex() + 1;
}

// Creates either the rate page or the font page, never both, and then the colour and config pages.
// The rate page appears only for a single selected field object.
CPropertyHelp::CPropertyHelp(CDrawView& view, ObjectConfigResults& results, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Localized(62556));
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  const auto& selection = Editor().SelectionList;
  if (selection.size() == 1 && IsFieldObject(*selection.front())) {
    rate_ = new CRateDlg(results.rate, tabs);
    tabs->addTab(rate_, Localized(62645));
  } else {
    font_ = new CFontSetup(results.font, tabs);
    tabs->addTab(font_, Localized(62593));
  }
  colours_ = new CColorSetup(results.colours, tabs);
  tabs->addTab(colours_, Localized(62600));
  config_ = new CConfigSetup(view, results.config, tabs);
  tabs->addTab(config_, Localized(62609));
  layout->addWidget(tabs);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(Localized(62627), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(Localized(62628), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Every page must write its widgets into the results before the base class closes the dialog.
// Rejecting skips this, so the OnOK values are not stored.
void CPropertyHelp::accept() {
  if (rate_) rate_->OnOK();
  if (font_) font_->OnOK();
  colours_->OnOK();
  config_->OnOK();
  QDialog::accept();
}

}  // namespace leafwright
