/*
 * Maps an error number to a text and an icon, then shows them in a message box. Success and
 * cancellation map to text 0, which ShowFindhawkError takes as nothing to show.
 */
#include "findhawk_error.h"

#include "findhawk_strings.h"
#include "platform/message_box_window.h"
#include "tavfhawk/tavfhawk.h"

using namespace findhawk::resources;

FindhawkErrorMessage FindhawkErrorMessageOf(int error) {
  switch (error) {
    case FHA_ERROR_NONE:
    case FHA_ERROR_CANCELLED:
      return {0, FindhawkIcon::None};
    case FHA_ERROR_COMMUNICATION:
      return {IDS_ERROR_COMMUNICATION, FindhawkIcon::Exclamation};
    case FHA_ERROR_PROCESS:
      return {IDS_ERROR_PROCESS, FindhawkIcon::Exclamation};
    case FHA_ERROR_MEMORY_OR_FILE:
      return {IDS_ERROR_MEMORY, FindhawkIcon::Stop};
  }
  // Shares its text with FHA_ERROR_PROCESS; only the stop icon tells an unlisted number apart.
  return {IDS_ERROR_PROCESS, FindhawkIcon::Stop};
}

void ShowFindhawkError(QWidget* parent, int error) {
  const FindhawkErrorMessage message = FindhawkErrorMessageOf(error);
  if (message.textId == 0) return;
  MessageBoxW(parent, FindhawkText(message.textId).c_str(), FindhawkText(IDS_APP_NAME).c_str(),
              MB_OK | (message.icon == FindhawkIcon::Stop ? MB_ICONERROR : MB_ICONWARNING));
}
