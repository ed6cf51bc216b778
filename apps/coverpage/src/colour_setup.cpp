/*
 * A settings page for the fill, line colour, line style and line weight of the selected drawing
 * objects. The constructor builds the controls, loads them from the editor's selection and
 * connects the signals last, so that loading runs no handler. After that the handlers keep the
 * weight box, the spin box and the enabled states in step. The result is the caller's object, held
 * by reference, and must outlive the page; OnOK writes the choices into it, while the drawing
 * objects are only read.
 */
#include "leafwright/colour_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "leafwright/colour_names.h"
#include "leafwright/colour_pattern_combo.h"
#include "leafwright/editor_state.h"
#include "leafwright/menu_texts.h"
#include "platform/text.h"

namespace leafwright {

namespace {

QString Localized(int id) { return QString::fromStdU16String(LocalizedText(id)); }

constexpr int kNoFill = 62521;
// The hatched fills and their hatch styles.
constexpr std::pair<int, std::int32_t> kHatches[] = {{62525, 3}, {62526, 4}, {62527, 5},
                                                     {62528, 2}, {62529, 0}, {62530, 1}};

// A stored colour name as the lists show it: the Japanese names of the built-in colours become
// the local ones, any other name stays.
QString ShownColourName(const std::string& stored) {
  static const std::pair<std::u16string_view, int> kNames[] = {
      {u"塗りつぶしなし", 62521}, {u"自動", 62522}, {u"黒", 62523},     {u"白", 62524},
      {u"右上がり対角線", 62525}, {u"格子", 62526}, {u"ひし形", 62527}, {u"右下がり対角線", 62528},
      {u"横線", 62529},           {u"縦線", 62530}};
  for (const auto& [japanese, id] : kNames)
    if (IsColourName(stored, japanese)) return Localized(id);
  return QString::fromStdU16String(platform::AnsiToWide(stored));
}

QLabel* Label(int id, int textId, QWidget* parent) {
  auto* label = new QLabel(Localized(textId), parent);
  label->setObjectName(QString::number(id));
  return label;
}

// One spin step is a quarter, so position 5 gives "1.25".
QString WeightText(int position) { return QString::asprintf("%.2f", position * 0.25); }

}  // namespace

CColorSetup::CColorSetup(ColourPageResult& result, QWidget* parent) : QWidget(parent), result_(result) {
  setObjectName("140");
  result_.brushStyle = 0;
  result_.brushColour = 0xFFFFFF;
  result_.hatch = 0;
  auto* layout = new QVBoxLayout(this);

  auto* fillGroup = new QGroupBox(Localized(62602), this);
  fillGroup->setObjectName("1018");
  auto* fillGrid = new QGridLayout(fillGroup);
  fill_ = new CColorPatternCombo(fillGroup);
  fill_->setObjectName("1000");
  auto* fillLabel = Label(1048, 62601, fillGroup);
  fillLabel->setBuddy(fill_);
  semitransparent_ = new QCheckBox(Localized(62603), fillGroup);
  semitransparent_->setObjectName("1016");
  fillGrid->addWidget(fillLabel, 0, 0);
  fillGrid->addWidget(fill_, 0, 1);
  fillGrid->addWidget(semitransparent_, 1, 1);
  layout->addWidget(fillGroup);

  auto* lineGroup = new QGroupBox(Localized(62604), this);
  lineGroup->setObjectName("1019");
  auto* lineGrid = new QGridLayout(lineGroup);
  lineColour_ = new CColorPatternCombo(lineGroup);
  lineColour_->setObjectName("1003");
  style_ = new QComboBox(lineGroup);
  style_->setObjectName("1005");
  for (int id = 62531; id <= 62536; ++id) style_->addItem(Localized(id));
  weight_ = new QLineEdit(lineGroup);
  weight_->setObjectName("1022");
  auto* validator = new QDoubleValidator(0, 1000, 2, weight_);
  validator->setNotation(QDoubleValidator::StandardNotation);
  // WeightText writes a decimal point and toFloat reads one, so the validator must accept it
  // whatever the user's locale.
  validator->setLocale(QLocale::c());
  weight_->setValidator(validator);
  spin_ = new QSpinBox(lineGroup);
  spin_->setObjectName("1023");
  // 4000 quarter steps make 1000, the upper limit of the weight box.
  spin_->setRange(0, 4000);
  const std::pair<QLabel*, QWidget*> rows[] = {{Label(1049, 62605, lineGroup), lineColour_},
                                               {Label(1050, 62606, lineGroup), style_},
                                               {Label(1051, 62607, lineGroup), weight_}};
  for (int row = 0; row < 3; ++row) {
    rows[row].first->setBuddy(rows[row].second);
    lineGrid->addWidget(rows[row].first, row, 0);
    lineGrid->addWidget(rows[row].second, row, 1);
  }
  lineGrid->addWidget(spin_, 2, 2);
  lineGrid->addWidget(Label(1052, 62608, lineGroup), 2, 3);
  layout->addWidget(lineGroup);

  // The fill list: "No Fill", the colours, then the hatched patterns.
  fill_->InsertFirst(Localized(kNoFill), 0xFFFFFF);
  // InsertFirst has moved the automatic colour to index 1. For a fill it stands for the window
  // background, while the line list keeps the window text colour.
  fill_->setItemData(1, QVariant::fromValue(SystemWindowColour()));
  for (const auto& [id, hatch] : kHatches) fill_->InsertLast(Localized(id), 0xFFFFFF);

  int spinPosition = 0;
  // Each selected object sets the controls anew, so later ones in the list overwrite earlier ones.
  // With an empty selection the controls keep their first state and the weight is 0.
  for (const CDrawObj* object : Editor().SelectionList) {
    semitransparent_->setChecked(object->semitransparent != 0);
    fill_->SelectColour(object->brush.colour);
    // The name is tried after the colour because a colour can fit several entries: "No Fill",
    // white and the hatches all hold 0xFFFFFF. A name that is not in the list leaves the choice
    // made by colour.
    fill_->SelectName(ShownColourName(object->fillColourName));
    if (object->IsTextBox()) {
      // For a text box the automatic entry carries the object's own pen colour. The old entry is
      // removed first so that the name stays single.
      lineColour_->RemoveName(Localized(62522));
      lineColour_->InsertFirst(Localized(62522), object->pen.colour);
    }
    lineColour_->SelectColour(object->pen.colour);
    lineColour_->SelectName(ShownColourName(object->lineColourName));
    const bool noLine = object->pen.widthX == 0 && object->pen.widthY == 0;
    weight_->setEnabled(!noLine);
    spin_->setEnabled(!noLine);
    lineColour_->setEnabled(!noLine);
    semitransparent_->setEnabled(fill_->currentText() != Localized(kNoFill));
    const bool field = IsFieldKind(object->fieldKind);
    fill_->setEnabled(!field);
    if (field) semitransparent_->setEnabled(false);
    // Pen styles 1, 2, 3 and 4 are list items 3, 2, 4 and 5, so the first two change places. Any
    // other style is item 0 without a line and item 1 with one.
    switch (object->pen.style) {
      case 1:
        style_->setCurrentIndex(3);
        break;
      case 2:
        style_->setCurrentIndex(2);
        break;
      case 3:
        style_->setCurrentIndex(4);
        break;
      case 4:
        style_->setCurrentIndex(5);
        break;
      default:
        style_->setCurrentIndex(noLine ? 0 : 1);
        weight_->setEnabled(!noLine);
        break;
    }
    if (object->pen.style >= 1 && object->pen.style <= 4) weight_->setEnabled(false);
    // The weight in quarter steps, cut down to a whole step: 1.5 gives 6, and 1.3 gives 5, which
    // is shown as 1.25.
    spinPosition = object->penFlag != 0 ? int(object->lineWeight * 4) : 0;
    const bool picture = dynamic_cast<const CDrawImage*>(object) != nullptr;
    // This must follow the enabling above, which it overrules for these kinds.
    if (object->objectType == 3 || object->objectType == 4 || picture) {
      fill_->setEnabled(false);
      semitransparent_->setEnabled(false);
    }
    if (picture) {
      for (QWidget* w : {static_cast<QWidget*>(style_), static_cast<QWidget*>(weight_),
                         static_cast<QWidget*>(lineColour_), static_cast<QWidget*>(spin_)})
        w->setEnabled(false);
    }
  }
  // No signal is connected yet, so the weight and its text have to be set here as well.
  spin_->setValue(spinPosition);
  weightValue_ = float(spinPosition * 0.25);
  weight_->setText(WeightText(spinPosition));
  LabelsFollow();

  connect(spin_, &QSpinBox::valueChanged, this, [this](int position) {
    weightValue_ = float(position * 0.25);
    const QSignalBlocker block(weight_);
    weight_->setText(WeightText(position));
  });
  connect(weight_, &QLineEdit::textEdited, this, &CColorSetup::OnWeightEdited);
  connect(style_, &QComboBox::activated, this, &CColorSetup::OnStyleChosen);
  connect(fill_, &QComboBox::activated, this, &CColorSetup::OnFillChosen);
  result_.visited = true;
}

void CColorSetup::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The focus is set once control is back in the event loop, after the page is shown. With the
  // page as context, the call is dropped if the page is destroyed first.
  QTimer::singleShot(0, this, [this] {
    QWidget* first = fill_->isEnabled()         ? static_cast<QWidget*>(fill_)
                     : lineColour_->isEnabled() ? static_cast<QWidget*>(lineColour_)
                                                : static_cast<QWidget*>(style_);
    first->setFocus();
  });
}

void CColorSetup::LabelsFollow() {
  SetItemLabel(this, 1048, fill_->isEnabled(), 62601);
  SetItemLabel(this, 1016, semitransparent_->isEnabled(), 62603);
  SetItemLabel(this, 1049, lineColour_->isEnabled(), 62605);
  SetItemLabel(this, 1050, style_->isEnabled(), 62606);
  SetItemLabel(this, 1051, weight_->isEnabled(), 62607);
}

void CColorSetup::OnWeightEdited(const QString& text) {
  // An emptied box keeps the last weight, so the user can clear it and type a new one.
  if (text.isEmpty()) return;
  weightValue_ = std::clamp(text.toFloat(), 0.0f, 1000.0f);
  // Without the block the spin box's handler would rewrite the text during typing: "1.3" would
  // turn into "1.25". The spin box shows step 5 while weightValue_ keeps 1.3.
  const QSignalBlocker block(spin_);
  spin_->setValue(int(weightValue_ * 4));
}

void CColorSetup::OnStyleChosen(int item) {
  // Item 0 is no line and item 1 the solid line, the one style whose weight can be entered.
  const bool solid = item == 1;
  weight_->setEnabled(solid);
  spin_->setEnabled(solid);
  lineColour_->setEnabled(item != 0);
  if (item >= 2) result_.lineWeight = 1.0f;
  LabelsFollow();
}

void CColorSetup::OnFillChosen() {
  semitransparent_->setEnabled(fill_->currentText() != Localized(kNoFill));
  LabelsFollow();
}

void CColorSetup::OnOK() {
  result_.fillColour = fill_->SelectedColour();
  // The name is stored as shown, in the local language; ShownColourName passes such a name through
  // when it is read again.
  result_.fillName = AnsiText(fill_->SelectedName().toStdU16String());
  result_.penColour = lineColour_->SelectedColour();
  result_.lineName = AnsiText(lineColour_->SelectedName().toStdU16String());
  result_.lineStyle = style_->currentIndex();
  // No line has weight 0, the styles from item 2 on have weight 1, and only the solid line takes
  // the entered weight.
  result_.lineWeight = result_.lineStyle == 0 ? 0.0f : result_.lineStyle >= 2 ? 1.0f : weightValue_;
  result_.semitransparent = semitransparent_->isChecked() ? 1 : 0;
  const QString fill = fill_->SelectedName();
  // "No Fill" overrules the check box, which is disabled for it, and clears the brush flag.
  if (fill == Localized(kNoFill)) {
    result_.semitransparent = 1;
    result_.brushFlag = 0;
  }
  for (const auto& [id, hatch] : kHatches)
    if (fill == Localized(id)) {
      // A hatch replaces the fill colour taken from the list, white for these entries, with 0. For
      // a plain colour the loop changes nothing.
      result_.brushStyle = 2;
      result_.brushColour = 0;
      result_.fillColour = 0;
      result_.hatch = hatch;
    }
}

}  // namespace leafwright
