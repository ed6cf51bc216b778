/*
 * Builds the font page from the selected objects and writes the choices into the FontPageResult
 * passed by reference, which must outlive the page. The constructor fills the lists, then shows
 * the font of a single selected object, or the default font for several. The size text is checked
 * when its field loses the focus and again in OnOK, both times by CheckSize. Style, face, size and
 * colour reach the result only through OnOK, while the two check boxes also write to it at once.
 */
#include "leafwright/font_setup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <cstring>

#include "leafwright/colour_names.h"
#include "leafwright/colour_pattern_combo.h"
#include "leafwright/editor_state.h"
#include "leafwright/font_lists.h"
#include "leafwright/localized_strings.h"
#include "leafwright/menu_texts.h"
#include "platform/message_box_window.h"
#include "platform/text.h"

namespace leafwright {

namespace {

QString Localized(int id) { return QString::fromStdU16String(LocalizedText(id)); }

// The fallback of 96 keeps the height conversion in the constructor from dividing by zero.
int ScreenDpi() { return Editor().ScreenDpi > 0 ? Editor().ScreenDpi : 96; }

// The size text last accepted, put back when a size is refused.
QString& LastValidSizeText() {
  static QString text;
  return text;
}

// The labels and check boxes whose texts follow their controls' state.
constexpr std::pair<int, int> kCaptions[] = {{32821, 62594}, {1038, 62595}, {32822, 62596},
                                             {1039, 62597},  {1008, 62598}, {1009, 62599}};

// A stored text colour name as the list shows it.
QString ShownTextColourName(const std::string& stored) {
  // A name may have been stored in Japanese or as the localized text; both are shown as the
  // localized text. Other names are shown as stored.
  const std::pair<std::u16string_view, int> names[] = {{u"自動", 62522}, {u"黒", 62523}, {u"白", 62524}};
  for (const auto& [japanese, id] : names)
    if (IsColourName(stored, japanese) || IsColourName(stored, LocalizedText(id))) return Localized(id);
  return QString::fromStdU16String(platform::AnsiToWide(stored));
}

QLabel* Label(int id, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::number(id));
  label->setBuddy(buddy);
  return label;
}

}  // namespace

CFontSetup::CFontSetup(FontPageResult& result, QWidget* parent) : QWidget(parent), result_(result) {
  setObjectName("139");
  auto* grid = new QGridLayout(this);
  name_ = new CFontNameCombo(this);
  name_->setObjectName("1000");
  name_->setEditable(false);
  style_ = new QComboBox(this);
  style_->setObjectName("1003");
  size_ = new CFontSizeCombo(this);
  size_->setObjectName("1005");
  colour_ = new CColorPatternCombo(this);
  colour_->setObjectName("1007");
  underline_ = new QCheckBox(this);
  underline_->setObjectName("1008");
  strikeOut_ = new QCheckBox(this);
  strikeOut_->setObjectName("1009");
  grid->addWidget(Label(32821, name_, this), 0, 0);
  grid->addWidget(name_, 1, 0);
  grid->addWidget(Label(1038, style_, this), 0, 1);
  grid->addWidget(style_, 1, 1);
  grid->addWidget(Label(32822, size_, this), 0, 2);
  grid->addWidget(size_, 1, 2);
  grid->addWidget(Label(1039, colour_, this), 2, 0);
  grid->addWidget(colour_, 3, 0);
  grid->addWidget(underline_, 2, 1);
  grid->addWidget(strikeOut_, 3, 1);
  grid->setRowStretch(4, 1);

  for (int id = 62517; id <= 62520; ++id) style_->addItem(Localized(id));
  name_->FillFontList(1);

  const auto& selection = Editor().SelectionList;
  const bool single = selection.size() == 1;
  bool enabled = true;
  result_.font = Editor().DefaultObjectFont;
  // One object with both fields zero disables the controls for the whole selection. With nothing
  // selected the loop does not run: the controls stay enabled and the size list stays empty.
  for (const CDrawObj* object : selection) {
    if (object->textBoxFlag == 0 && object->fieldKind == 0) enabled = false;
    colour_->SelectColour(object->textColour);
    if (single) {
      style_->setCurrentIndex(0);
      colour_->SelectName(ShownTextColourName(object->fontColourName));
      result_.font = object->font;
    } else {
      style_->setCurrentIndex(0);
      colour_->SelectColour(SystemWindowTextColour());
      colour_->SelectName(Localized(62522));
    }
    const FontRecord& font = single ? object->font : Editor().DefaultObjectFont;
    // Weights from 700 up count as bold. The indexes are 0 plain, 1 italic, 2 bold and 3 bold
    // italic, as OnOK reads them back.
    if (font.weight < 700)
      style_->setCurrentIndex(font.italic == 1 ? 1 : 0);
    else
      style_->setCurrentIndex(font.italic == 1 ? 3 : font.italic == 0 ? 2 : 0);
    underline_->setChecked(single && object->font.underline != 0);
    strikeOut_->setChecked(single && object->font.strikeOut != 0);
    name_->SelectFont(font.faceName, font.charSet);
    size_->FillSizes(font.faceName);
    // A negative height is in pixels: at 96 dpi, -13 gives 195 twips, shown as "10", which OnOK
    // turns back into -13.
    size_->ShowTwips(static_cast<int>(std::int64_t{-font.height} * 1440 / ScreenDpi()));
  }
  size_->lineEdit()->setMaxLength(4);
  // Gives the first refusal a text to go back to, and replaces the one left by an earlier page,
  // since the stored text is static.
  LastValidSizeText() = size_->currentText();

  // SelectFont leaves no current item when the face is not listed, and this box is not editable,
  // so it could not show the name.
  if (name_->currentIndex() < 0) {
    const int times = name_->findText("Times New Roman", Qt::MatchExactly);
    if (times >= 0) {
      name_->setCurrentIndex(times);
    } else {
      platform::MessageBoxA(static_cast<QWidget*>(this), "CB_ERR", "", 0);
      name_->setCurrentIndex(0);
    }
  }

  for (QWidget* w :
       {static_cast<QWidget*>(name_), static_cast<QWidget*>(style_), static_cast<QWidget*>(size_),
        static_cast<QWidget*>(colour_), static_cast<QWidget*>(underline_), static_cast<QWidget*>(strikeOut_)})
    w->setEnabled(enabled);
  for (const auto& [control, text] : kCaptions) SetItemLabel(this, control, enabled, text);

  // The dropped name list is as wide as its widest face.
  int widest = 0;
  const QFontMetrics metrics(name_->font());
  for (int i = 0; i < name_->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(name_->itemText(i)));
  name_->view()->setMinimumWidth(widest + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                                 style()->pixelMetric(QStyle::PM_ScrollBarExtent));

  size_->lineEdit()->installEventFilter(this);
  // Connected after the setChecked calls above, so filling the page does not trigger these writes.
  connect(underline_, &QCheckBox::toggled, this, [this](bool on) { result_.font.underline = on ? 1 : 0; });
  connect(strikeOut_, &QCheckBox::toggled, this, [this](bool on) { result_.font.strikeOut = on ? 1 : 0; });
  result_.visited = true;
}

bool CFontSetup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == size_->lineEdit()) CheckSize();
  return QWidget::eventFilter(watched, event);
}

// Returns the size now in the field. Blank text gives -1, which is neither refused nor remembered.
int CFontSetup::CheckSize() {
  int twips = size_->Twips();
  if (SizeRefused(twips)) {
    // Put back before the message box opens: the box can take the focus, and the FocusOut then
    // runs CheckSize again, which should find the earlier text and not the refused one.
    size_->setEditText(LastValidSizeText());
    const std::string text = CLrcText().GetString(62561);
    const std::string caption = CLrcText().GetString(57344);
    platform::MessageBoxA(static_cast<QWidget*>(this), text.c_str(), caption.c_str(), 0x40 /* MB_ICONINFORMATION */);
    twips = size_->Twips();
  } else if (twips != -1) {
    LastValidSizeText() = size_->currentText();
  }
  return twips;
}

void CFontSetup::OnOK() {
  FontRecord& font = result_.font;
  const int style = style_->currentIndex();
  // Only 700 and 0 are written, so a weight of 400 comes back as 0.
  font.weight = style >= 2 ? 700 : 0;
  font.italic = style == 1 || style == 3 ? 1 : 0;
  font.strikeOut = strikeOut_->isChecked() ? 1 : 0;
  font.underline = underline_->isChecked() ? 1 : 0;

  const QString face = name_->currentText();
  if (!face.isEmpty()) {
    const FontDesc* desc = name_->DescOf(face);
    const std::string faceName = desc ? desc->faceName : platform::WideToAnsi(face.toStdU16String());
    // Clearing the field and copying at most one byte less than its size leaves a closing zero
    // even when the name is too long.
    std::memset(font.faceName, 0, sizeof font.faceName);
    std::strncpy(font.faceName, faceName.c_str(), sizeof font.faceName - 1);
    // A face that is not listed gets 1, which SelectFont accepts as any character set.
    font.charSet = desc ? desc->charSet : 1;
    font.pitchAndFamily = desc ? desc->pitchAndFamily : 0;
  }

  if (size_->isEnabled()) {
    const int twips = CheckSize();
    // Blank text (-1) leaves the old height. Adding 720, half the divisor, rounds to the nearest
    // pixel: 240 twips at 96 dpi give -16.
    if (twips > 0) font.height = -static_cast<std::int32_t>((std::int64_t{twips} * ScreenDpi() + 720) / 1440);
  }

  result_.colour = colour_->SelectedColour();
  result_.colourName = AnsiText(colour_->SelectedName().toStdU16String());
}

}  // namespace leafwright
