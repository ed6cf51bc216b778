#pragma once

// The message of each error number and the message box that shows it.
#include "platform/types.h"

class QWidget;

enum class FindhawkIcon { None, Exclamation, Stop };

struct FindhawkErrorMessage {
  UINT textId;  // 0: nothing is shown
  FindhawkIcon icon;
};

// 0 and 1 show nothing; 2, 3 and 4 their own texts; any other (an agent's exit code) text 6051
// with the stop icon.
FindhawkErrorMessage FindhawkErrorMessageOf(int error);

// Shows the error's message box on the GUI thread, owned by `parent`, with the application name
// as caption. Nothing is shown without a QApplication.
void ShowFindhawkError(QWidget* parent, int error);
