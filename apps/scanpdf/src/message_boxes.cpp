#include "pagemill/message_boxes.h"

#include <QMessageBox>
#include <QWidget>

#include "pagemill/localisation.h"
#include "platform/gui_thread.h"

namespace pagemill {
namespace {

int ShowQtBox(const platform::MessageBoxRequest& request) {
  QMessageBox box(static_cast<QWidget*>(request.owner));
  box.setWindowTitle(QString::fromStdU16String(request.caption));
  box.setText(QString::fromStdU16String(request.text));
  box.setIcon((request.type & 0xF0) == MB_ICONWARNING ? QMessageBox::Warning : QMessageBox::Critical);
  if (request.owner == nullptr && (request.type & MB_TOPMOST) != 0) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  if ((request.type & 0xF) == MB_OKCANCEL) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return IDOK;
}

}  // namespace

std::u16string Text(UINT id) { return LoadText(id).value_or(std::u16string()); }

int ShowMessage(QWidget* owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  return platform::AnswerByHook({owner, text, caption, type}).value_or(platform::UnseenAnswer(type));
}

void ShowError(QWidget* owner, UINT textId, UINT captionId) {
  ShowMessage(owner, Text(textId), Text(captionId), MB_ICONERROR);
}

void InstallQtMessageBoxes() {
  platform::SetMessageBoxHook([](const platform::MessageBoxRequest& request) {
    return platform::gui::CallOnGuiThread([&] { return ShowQtBox(request); })
        .value_or(platform::UnseenAnswer(request.type));
  });
}

}  // namespace pagemill
