/*
 * Builds the page with the cover page, file format and report controls and moves their values to
 * and from SendSettings. ShowValues and StoreValues are the two directions, and InitialValue goes
 * through ShowValues. The cover page list arrives separately through SetCoverPages, so a
 * remembered position stands in for the combo box until it has items. The two cover radio buttons
 * switch the cover controls on and off.
 */
#include "etc_dlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "telesend/fax_reply.h"
#include "platform/qt_text.h"
#include "text_limit.h"

namespace telesend {
namespace {

using platform::gui::Q;

constexpr int kSubjectLimit = 80;
constexpr int kContentLimit = 1024;

}  // namespace

CEtcDlg::CEtcDlg(const CTextSet& texts, QWidget* parent) : QWidget(parent) {
  setObjectName("CEtcDlg");
  auto* layout = new QVBoxLayout(this);
  // The layout is returned so that radio and label can add to it; they take its parentWidget, the
  // group box, as parent. Qt's parent chain owns the controls, so the raw member pointers need no
  // delete.
  const auto group = [&](const char* name, UINT text) {
    auto* box = new QGroupBox(Q(texts.Text(text)), this);
    box->setObjectName(name);
    layout->addWidget(box);
    return new QVBoxLayout(box);
  };
  const auto radio = [&](QVBoxLayout* box, QButtonGroup* buttons, const char* name, UINT text) {
    auto* button = new QRadioButton(Q(texts.Text(text)), box->parentWidget());
    button->setObjectName(name);
    buttons->addButton(button);
    box->addWidget(button);
    return button;
  };
  const auto label = [&](QVBoxLayout* box, const char* name, UINT text) {
    auto* control = new QLabel(Q(texts.Text(text)), box->parentWidget());
    control->setObjectName(name);
    box->addWidget(control);
    return control;
  };

  QVBoxLayout* coverBox = group("1042", 2032);
  auto* coverButtons = new QButtonGroup(this);
  noCover_ = radio(coverBox, coverButtons, "1044", 2034);
  cover_ = radio(coverBox, coverButtons, "1045", 2033);
  coverLabels_[0] = label(coverBox, "1046", 2035);
  coverPages_ = new QComboBox(this);
  coverPages_->setObjectName("1047");
  coverBox->addWidget(coverPages_);
  coverLabels_[0]->setBuddy(coverPages_);
  coverLabels_[1] = label(coverBox, "1048", 2036);
  coverLabels_[2] = label(coverBox, "1049", 2037);
  subject_ = new QLineEdit(this);
  subject_->setObjectName("1050");
  LimitText(*subject_, kSubjectLimit);
  coverBox->addWidget(subject_);
  coverLabels_[2]->setBuddy(subject_);
  coverLabels_[3] = label(coverBox, "1051", 2038);
  content_ = new QPlainTextEdit(this);
  content_->setObjectName("1052");
  coverBox->addWidget(content_);
  coverLabels_[3]->setBuddy(content_);
  // Typing stops at the limit.
  connect(content_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = content_->toPlainText();
    // setPlainText emits textChanged again; the nested call finds the text within the limit and
    // returns here, which ends the recursion. A text of 1025 units is cut to 1024, or to 1023 when
    // the cut would split a surrogate pair.
    if (text.size() <= kContentLimit) return;
    content_->setPlainText(Q(CutText(text.toStdU16String(), kContentLimit)));
    // setPlainText puts the cursor back at the start.
    content_->moveCursor(QTextCursor::End);
  });
  // clicked follows a user's click, not setChecked, so ShowValues selects a button without running
  // these handlers and leaves the cover controls on or off as they were.
  connect(noCover_, &QRadioButton::clicked, this, &CEtcDlg::OnBnClickedRadioNoCover);
  connect(cover_, &QRadioButton::clicked, this, &CEtcDlg::OnBnClickedRadioCover);

  QVBoxLayout* formatBox = group("1053", 2039);
  auto* formatButtons = new QButtonGroup(this);
  // The array index is the value kept in SendSettings::fileFormat, so it must not follow the
  // control names or text numbers, which run in another order here.
  formats_[0] = radio(formatBox, formatButtons, "1055", 2041);
  formats_[1] = radio(formatBox, formatButtons, "1054", 2040);
  formats_[2] = radio(formatBox, formatButtons, "1056", 2042);
  QVBoxLayout* reportBox = group("1057", 2043);
  auto* reportButtons = new QButtonGroup(this);
  reports_[0] = radio(reportBox, reportButtons, "1058", 2044);
  reports_[1] = radio(reportBox, reportButtons, "1059", 2045);
  InitialValue();
}

void CEtcDlg::InitialValue() {
  SendSettings initial;
  initial.fileFormat = 1;
  ShowValues(initial);
  // Called directly because the setChecked in ShowValues does not emit clicked.
  OnBnClickedRadioNoCover();
}

// Writes just this page's fields and leaves the rest of the settings, such as the destination
// lists, as they are.
void CEtcDlg::StoreValues(SendSettings& settings) const {
  settings.coverPage = cover_->isChecked() ? 1 : 0;
  // Until the device's list arrives, the position shown last stands.
  settings.coverPagePosition = coverPages_->count() > 0 ? coverPages_->currentIndex() : coverPagePosition_;
  settings.subject = subject_->text().toStdU16String();
  settings.content = content_->toPlainText().toStdU16String();
  for (int i = 0; i < 3; ++i)
    if (formats_[i]->isChecked()) settings.fileFormat = i;
  settings.report = reports_[1]->isChecked() ? 1 : 0;
}

void CEtcDlg::ShowValues(const SendSettings& settings) {
  (settings.coverPage == 1 ? cover_ : noCover_)->setChecked(true);
  // Kept for StoreValues: if position 3 is shown while the list is empty, the combo box goes to -1
  // but 3 is still what gets stored.
  coverPagePosition_ = settings.coverPagePosition;
  const bool listed = settings.coverPagePosition >= 0 && settings.coverPagePosition < coverPages_->count();
  coverPages_->setCurrentIndex(listed ? settings.coverPagePosition : -1);
  subject_->setText(Q(CutText(settings.subject, kSubjectLimit)));
  content_->setPlainText(Q(CutText(settings.content, kContentLimit)));
  // A format outside 0 to 2 leaves the current choice checked, while a report value other than 1
  // counts as off.
  if (settings.fileFormat >= 0 && settings.fileFormat <= 2) formats_[settings.fileFormat]->setChecked(true);
  reports_[settings.report == 1 ? 1 : 0]->setChecked(true);
}

void CEtcDlg::SetCoverPages(const std::vector<CoverPageItem>& pages, int position) {
  coverPages_->clear();
  // The id travels as item data, where SelectedCoverPageId reads it back; the position in the list
  // and the id are separate values.
  for (const CoverPageItem& page : pages) coverPages_->addItem(Q(page.name), page.id);
  coverPages_->setCurrentIndex(position >= 0 && position < coverPages_->count() ? position : -1);
}

bool CEtcDlg::CoverPageListEmpty() const { return coverPages_->count() == 0; }

int CEtcDlg::SelectedCoverPageId() const {
  // Without a selection currentData is an invalid QVariant whose toInt gives 0, which would look
  // like an id.
  return coverPages_->currentIndex() < 0 ? -1 : coverPages_->currentData().toInt();
}

// Controls that are off keep their contents, so StoreValues still saves the subject and content
// when no cover page is attached.
void CEtcDlg::EnableCoverControls(bool enabled) {
  QWidget* const controls[] = {coverPages_,     subject_,        content_,       coverLabels_[0],
                               coverLabels_[1], coverLabels_[2], coverLabels_[3]};
  for (QWidget* control : controls) {
    if (control->isEnabled() == enabled) continue;
    // The focus leaves a control before it goes off, to the one before it.
    if (!enabled && control->hasFocus()) control->previousInFocusChain()->setFocus();
    control->setEnabled(enabled);
  }
}

void CEtcDlg::OnBnClickedRadioNoCover() { EnableCoverControls(false); }
void CEtcDlg::OnBnClickedRadioCover() { EnableCoverControls(true); }

}  // namespace telesend
