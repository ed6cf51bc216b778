#pragma once

// The device monitor's fixed message boxes: one localized text each, the program's title as
// caption. A test answers them through platform::SetMessageBoxHook; without a GUI thread a box
// is not shown and answers as unseen.
#include "platform/message_box.h"

class QWidget;

namespace Watchpost::UI::Message {

// The box of localized text `textId`; its answer.
int Show(QWidget* owner, UINT textId, UINT type);

void StartupFailure(QWidget* owner = nullptr);        // 175
void CommunicationError(QWidget* owner = nullptr);    // 180
void FileAccessError(QWidget* owner = nullptr);       // 178
void SaveError(QWidget* owner = nullptr);             // 177
void LoadSettingsError(QWidget* owner = nullptr);     // 113
void SaveSettingsError(QWidget* owner = nullptr);     // 116
void NoRegisteredUsers(QWidget* owner = nullptr);     // 161
void NoDeleteAuthority(QWidget* owner = nullptr);     // 214
void UnsupportedOperation(QWidget* owner = nullptr);  // 61473, the handlers' failure box

// Yes (true) or No (false) to text `textId`; std::bad_alloc when the box cannot be shown at all.
bool Affirmation(UINT textId, QWidget* owner = nullptr);

}  // namespace Watchpost::UI::Message
