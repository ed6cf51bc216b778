#include "twain_datasource/source_ui.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "lrc_plain/language_resources.h"
#include "platform/gui_thread.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/twain.h"
#include "twain_datasource/dialog_text.h"
#include "twain_datasource/information_page.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/source_state.h"

namespace tavds {
namespace {

QString Q(const std::u16string& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

int QtBox(const platform::MessageBoxRequest& request) {
  const UINT buttons = request.type & 0xF;
  const auto icon = (request.type & 0xF0) == MB_ICONERROR     ? QMessageBox::Critical
                    : (request.type & 0xF0) == MB_ICONWARNING ? QMessageBox::Warning
                                                              : QMessageBox::NoIcon;
  QMessageBox box(icon, Q(request.caption), Q(request.text),
                  buttons == MB_RETRYCANCEL ? QMessageBox::Retry | QMessageBox::Cancel : QMessageBox::Ok,
                  LiveWidget(request.owner));
  if (request.type & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  const int answer = box.exec();
  return answer == QMessageBox::Retry ? IDRETRY : answer == QMessageBox::Ok ? IDOK : IDCANCEL;
}

// A page of the source dialog: its tab title, the settings key that shows it and its maker.
struct SourcePage {
  DialogText title;
  const char* key;
  QWidget* (*create)(QWidget* parent);
};
// The scan box page (20801 "TWAIN Box", key "SB") comes before the information page once built.
constexpr SourcePage kPages[] = {{{"", 20803, "Information"}, "INFO", CreateInformationPage}};

// The source dialog (10015): a tab per page the settings file shows. Closing it (Escape, the
// window's close button) asks the application to close the source; the application disables it.
class SourceDialog : public QDialog {
 public:
  SourceDialog() {
    setObjectName("CSourceDlg");
    setWindowTitle(QString::fromLocal8Bit(DriverName().c_str()));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("1071");
    for (const SourcePage& page : kPages)
      if (ReadSettingInt(page.key, 1) != 0) tabs->addTab(page.create(tabs), DialogTextOf(page.title));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
  }
  void reject() override { NotifyCloseDSReq(); }
};

}  // namespace

int ShowTextBox(HWND owner, UINT id, UINT type) {
  char text[1024] = {};
  lrc_plain::LoadLocalizedString(platform::CurrentModule(), id, text, sizeof text);
  const platform::MessageBoxRequest request{owner, platform::AnsiToWide(text), platform::AnsiToWide(DriverName()),
                                            type};
  if (const auto answer = platform::AnswerByHook(request)) return *answer;
  const auto answer = platform::gui::CallOnGuiThread([&] { return QtBox(request); });
  return answer.value_or(platform::UnseenAnswer(type));
}

HWND CreateSourceDialog() {
  if (!platform::gui::HasGuiThread() || !platform::gui::OnGuiThread()) return nullptr;
  // The dialog's page files live in a folder of its own.
  if (!CreateTemporaryFolder()) return nullptr;
  return new SourceDialog;
}

void ShowSourceDialog(HWND dialog) {
  QWidget* widget = LiveWidget(dialog);
  if (!widget) return;
  // Centred in the work area.
  widget->adjustSize();
  QRect frame = widget->frameGeometry();
  frame.moveCenter(widget->screen()->availableGeometry().center());
  widget->move(frame.topLeft());
  widget->show();
}

void DestroySourceDialog(HWND dialog) {
  if (QWidget* widget = LiveWidget(dialog)) delete widget;
  DeleteTemporaryFolder();
}

bool IsDialogMessage(HWND dialog, const void* qtEvent) {
  QWidget* widget = LiveWidget(dialog);
  if (!widget || !qtEvent) return false;
  // Compared, never followed: the application's pointer may name anything.
  const void* receiver = static_cast<const TW_QTEVENT*>(qtEvent)->receiver;
  if (receiver == widget) return true;
  for (QObject* child : widget->findChildren<QObject*>())
    if (child == receiver) return true;
  return false;
}

void EnableApplicationWindow(HWND window, bool enable) {
  if (QWidget* widget = LiveWidget(window)) widget->setEnabled(enable);
}

}  // namespace tavds
