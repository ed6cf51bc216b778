/*
 * Shows a small window with a line of text and a progress bar. The constructor lays out the
 * controls, and Create shows the window centred with the bar reset to 0 of 100. CBootingDlg adds a
 * "please wait" text in the system's language.
 */
#include "rollout_ui/progress_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "platform/dialog_units.h"
#include "platform/locale.h"
#include "platform/qt_text.h"
#include "rollout_ui/please_wait_table.h"

namespace rollout {
namespace {
constexpr int kTextId = 5110;
constexpr int kBarId = 5111;
}  // namespace

CProgressDlg::CProgressDlg() {
  setObjectName("CProgressDlg");
  text_ = new QLabel(this);
  text_->setObjectName(QString::number(kTextId));
  text_->setAlignment(Qt::AlignCenter);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QString::number(kBarId));
  bar_->setTextVisible(false);
  // Template 243: 142 x 32 dialog units in Arial 9.
  QFont font("Arial");
  font.setPointSize(9);
  // Dialog units are measured from the window's font, so it must be set before the first
  // conversion below.
  setFont(font);
  const QRect client = platform::gui::DialogUnitRect(*this, 0, 0, 142, 32);
  setFixedSize(client.size());
  text_->setGeometry(platform::gui::DialogUnitRect(*this, 7, 4, 128, 10));
  bar_->setGeometry(platform::gui::DialogUnitRect(*this, 7, 17, 128, 9));
}

void CProgressDlg::SetTitle(const char16_t* text) { setWindowTitle(text ? platform::gui::Q(text) : QString()); }
void CProgressDlg::SetText(const char16_t* text) { text_->setText(text ? platform::gui::Q(text) : QString()); }
void CProgressDlg::SetRange(int lower, int upper) { bar_->setRange(lower, upper); }
void CProgressDlg::SetPos(int position) { bar_->setValue(position); }
// A fresh QProgressBar holds -1, below its minimum. Reporting 0 instead makes OffsetPos(5) arrive
// at 5, not 4.
int CProgressDlg::GetPos() const { return bar_->value() < bar_->minimum() ? 0 : bar_->value(); }
void CProgressDlg::OffsetPos(int delta) { SetPos(GetPos() + delta); }

void CProgressDlg::Create() {
  created_ = true;
  closed_ = false;
  OnInitDialog();
}

void CProgressDlg::Close() {
  closed_ = true;
  created_ = false;
  hide();
}

void CProgressDlg::OnInitDialog() {
  // The label switches to the application font here, after its size was computed with Arial.
  text_->setFont(QApplication::font());
  show();
  if (QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
  // The range comes first because the bar ignores values outside it.
  SetRange(0, 100);
  SetPos(0);
}

void CBootingDlg::OnInitDialog() {
  CProgressDlg::OnInitDialog();
  // The system language is used because this window can appear before a document with a chosen
  // language exists.
  const std::u16string text(GetPleaseWaitText(GetSystemDefaultLangID()));
  SetText(text.c_str());
}

}  // namespace rollout
