/*
 * Gives each fixed message its text id and icon and sends it through Show, which loads the text
 * and the title anew for every box. The named boxes drop the answer; Affirmation is the one that
 * uses it.
 */
#include "UI/Message.h"

#include <QWidget>
#include <boost/throw_exception.hpp>
#include <new>

#include "UI/Resources.h"
#include "UI/Strings.h"
#include "platform/message_box_window.h"

namespace Watchpost::UI::Message {

int Show(QWidget* owner, UINT textId, UINT type) {
  // Both loaded strings are temporaries that live until the call returns, so the pointers hold
  // while the box is open.
  return MessageBoxW(owner, LoadLrcString(textId).c_str(), LoadLrcString(resources::AFX_IDS_APP_TITLE).c_str(), type);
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
  // 0 means no box was shown, which must not pass for a No; any other answer except Yes counts as
  // No.
  if (answer == 0) BOOST_THROW_EXCEPTION(std::bad_alloc());
  return answer == IDYES;
}

}  // namespace Watchpost::UI::Message
