#include "twain_datasource/source_ui.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include "lrc_plain/language_resources.h"
#include "platform/gui_thread.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/twain.h"
#include "twain_datasource/dialog_text.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/page_cache.h"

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
  auto* dialog = new QDialog(nullptr);
  dialog->setObjectName("CSourceDlg");
  dialog->setWindowTitle(QString::fromStdString(DriverName()));
  return dialog;
}

void ShowSourceDialog(HWND dialog) {
  if (QWidget* widget = LiveWidget(dialog)) widget->show();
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
