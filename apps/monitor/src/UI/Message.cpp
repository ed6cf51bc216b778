#include "UI/Message.h"

#include <QMessageBox>
#include <QWidget>
#include <boost/throw_exception.hpp>
#include <new>

#include "UI/Resources.h"
#include "UI/Strings.h"
#include "platform/gui_thread.h"

namespace Watchpost::UI::Message {
namespace {

int QtBox(QWidget* owner, const platform::MessageBoxRequest& request) {
  QMessageBox box(owner);
  box.setWindowTitle(QString::fromStdU16String(request.caption));
  box.setText(QString::fromStdU16String(request.text));
  switch (request.type & 0xF0) {
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      box.setIcon(QMessageBox::Warning);
  }
  if ((request.type & 0xF) == MB_YESNO) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return IDOK;
}

}  // namespace

int Show(QWidget* owner, UINT textId, UINT type) {
  const platform::MessageBoxRequest request{owner, LoadLrcString(textId), LoadLrcString(resources::AFX_IDS_APP_TITLE),
                                            type};
  if (const auto answer = platform::AnswerByHook(request)) return *answer;
  const auto answer = platform::gui::CallOnGuiThread([&] { return QtBox(owner, request); });
  return answer.value_or(platform::UnseenAnswer(type));
}

void StartupFailure(QWidget* owner) { Show(owner, resources::IDS_STARTUP_FAILURE, MB_ICONWARNING); }
void CommunicationError(QWidget* owner) { Show(owner, resources::IDS_COMMUNICATION_ERROR, MB_ICONWARNING); }
void FileAccessError(QWidget* owner) { Show(owner, resources::IDS_FILE_ACCESS_ERROR, MB_ICONWARNING); }
void SaveError(QWidget* owner) { Show(owner, resources::IDS_SAVE_ERROR, MB_ICONWARNING); }
void LoadSettingsError(QWidget* owner) { Show(owner, resources::IDS_LOAD_SETTINGS_ERROR, MB_ICONWARNING); }
void SaveSettingsError(QWidget* owner) { Show(owner, resources::IDS_SAVE_SETTINGS_ERROR, MB_ICONWARNING); }
void NoRegisteredUsers(QWidget* owner) { Show(owner, resources::IDS_NO_REGISTERED_USERS, MB_ICONINFORMATION); }
void NoDeleteAuthority(QWidget* owner) { Show(owner, resources::IDS_NO_DELETE_AUTHORITY, MB_ICONWARNING); }
void UnsupportedOperation(QWidget* owner) { Show(owner, resources::AFX_IDP_INVALID_OPERATION, MB_ICONERROR); }

bool Affirmation(UINT textId, QWidget* owner) {
  const int answer = Show(owner, textId, MB_YESNO | MB_ICONQUESTION);
  if (answer == 0) BOOST_THROW_EXCEPTION(std::bad_alloc());
  return answer == IDYES;
}

}  // namespace Watchpost::UI::Message
