/*
 * Answers Win32 message box calls with a modal QMessageBox. The ANSI entry point converts its
 * texts and forwards to the wide one, which builds a single request and offers it to the hook
 * first. Without a hook answer the box is shown on the GUI thread while the caller waits, and the
 * clicked button is mapped back to a Win32 answer. LiveWidget turns the owner handle into a
 * widget, and other code can use it for the same lookup.
 */
#include "platform/message_box_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui_thread.h"
#include "platform/text.h"

namespace platform {
namespace {

struct Choice {
  QMessageBox::StandardButton button;
  int answer;
};

// The buttons of a type in Windows' order, each with its answer.
std::vector<Choice> ChoicesOf(UINT type) {
  // MB_OK and unlisted types share the default, so the list is never empty and index 0 can serve
  // as the fallback default button.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
      return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
      return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// On the GUI thread: the modal box and the answer of the button that closed it.
int ShowQtBox(const MessageBoxRequest& request) {
  QMessageBox box(IconOf(request.type), Q(request.caption), Q(request.text), QMessageBox::NoButton,
                  gui::LiveWidget(request.owner));
  // Qt would otherwise guess the format and could render "<b>" in a caller's text as markup.
  box.setTextFormat(Qt::PlainText);
  if ((request.type & MB_TOPMOST) != 0) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  const std::vector<Choice> choices = ChoicesOf(request.type);
  for (const Choice& choice : choices) box.addButton(choice.button);
  // MB_DEFBUTTON2 is 0x100, so the shift gives index 1. An index past the list, such as
  // MB_DEFBUTTON3 on a two-button box, falls back to the first button.
  const std::size_t defaultIndex = (request.type & MB_DEFMASK) >> 8;
  box.setDefaultButton(choices[defaultIndex < choices.size() ? defaultIndex : 0].button);
  box.exec();
  // Without a clicked button this is NoButton, which matches no choice, and UnseenAnswer decides.
  const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  for (const Choice& choice : choices)
    if (choice.button == clicked) return choice.answer;
  return UnseenAnswer(request.type);
}

std::u16string TextOr(const WCHAR* text, std::u16string_view otherwise) {
  return text != nullptr ? std::u16string(text) : std::u16string(otherwise);
}

}  // namespace

int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
  const MessageBoxRequest request{owner, TextOr(text, u""), TextOr(caption, u"Error"), type};
  if (const std::optional<int> answer = AnswerByHook(request)) return *answer;
  // The value is missing when there is no widget application to run the task.
  return gui::CallOnGuiThread([&] { return ShowQtBox(request); }).value_or(UnseenAnswer(type));
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  const std::u16string wideText = text != nullptr ? AnsiToWide(text) : std::u16string();
  const std::u16string wideCaption = caption != nullptr ? AnsiToWide(caption) : std::u16string();
  // A null caption is passed on as null so that MessageBoxW puts in "Error"; an empty caption
  // stays empty.
  return MessageBoxW(owner, wideText.c_str(), caption != nullptr ? wideCaption.c_str() : nullptr, type);
}

namespace gui {

// Compares the handle only as an address with the widgets that exist now and never dereferences
// it, so the handle of a deleted widget can be passed in.
QWidget* LiveWidget(HWND handle) {
  if (handle == nullptr || !HasGuiThread()) return nullptr;
  for (QWidget* widget : QApplication::allWidgets())
    if (widget == handle) return widget;
  return nullptr;
}

}  // namespace gui
}  // namespace platform
