/*
 * Keeps the user of a queue in step between the authentication library, the default DEVMODE, the
 * registered user info and the sheet's working settings. The generic lambdas given to WithForms
 * let one body serve both the printer and the fax record. A record counts as having a user when
 * the first character of UserName is not zero, and the options that need a user are cleared by
 * that same test. Selecting and cancelling return false before anything is stored if the user
 * backs out, so callers can skip their refresh.
 */
#include "device_user.h"

#include <QLabel>

#include <cstring>
#include <string>

#include "devmode_user.h"
#include "dialog_toolkit.h"
#include "driverrecord/ugate_binding.h"
#include "platform/message_box_window.h"
#include "platform/qt_text.h"
#include "regist_user.h"
#include "ui_state.h"
#include "ui_text.h"
#include "user_binding.h"

namespace qx71xpui {

namespace {

constexpr int kUserLabel = 1653;
constexpr int kSelectUser = 1654;
constexpr int kCancelSelection = 1655;
constexpr UINT kNoUserText = 12151;
constexpr UINT kCancelCaption = 12160;
constexpr UINT kCancelQuestion = 12161;

// A text field of a user record up to its first zero (a full field has none).
template <std::size_t N>
std::u16string FieldText(const WCHAR (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != 0) ++length;
  return std::u16string(field, length);
}

// A template because the printer and fax records are separate types with the same field names. A
// record that names a user is left alone.
template <class Record>
INT ClearWithoutUser(Record& record) {
  if (record.AuthUserInfo.User.UserName[0] != 0) return 0;
  // Has to be worked out before the two fields are overwritten.
  const bool changed = record.ExtendedSettings.FaxBrowser != 0 || record.AuthUserInfo.SecurePrint != 0;
  record.ExtendedSettings.FaxBrowser = 0;
  record.AuthUserInfo.SecurePrint = 0;
  return changed ? 1 : 0;
}

// Clears the full arrays, not just their first characters, so nothing of the old name or password
// stays in the record. Other fields of the block, such as SecurePrint, are kept.
template <class Block>
void ForgetUser(Block& block) {
  std::memset(&block.User, 0, sizeof block.User);
  std::memset(block.Password, 0, sizeof block.Password);
}

}  // namespace

INT ClearSecurePrintWithoutUser(driverrecord::PrinterData& record) { return ClearWithoutUser(record); }
INT ClearSecurePrintWithoutUser(driverrecord::fax::PrinterData& record) { return ClearWithoutUser(record); }

DeviceUserState ShowDeviceUser(SheetPage& page, SheetContext& context) {
  DeviceUserState state;
  state.supported = driverrecord::IsAuthSupportedPrinter(context.printerName, DriverIni());
  QString label = UiText(kNoUserText);
  WithForms([&](auto forms) {
    auto& block = SettingsOf(context, forms).AuthUserInfo;
    // Emptied before the lookup, so that a queue without a stored user does not go on showing the
    // previous one.
    ForgetUser(block);
    driverrecord::AuthUserInfo stored{};
    if (driverrecord::GetAuthUserInfo(context.printerName, stored)) {
      block.User = stored.User;
      std::memcpy(block.Password, stored.Password, sizeof block.Password);
    }
    state.named = block.User.UserName[0] != 0;
    // Leaves only the lambda. The label and buttons are still updated, and a queue that takes no
    // part shows the "no user" text even if a user is stored.
    if (!state.supported) return;
    const std::u16string display = FieldText(block.User.DisplayName);
    const std::u16string name = FieldText(block.User.UserName);
    if (!display.empty())
      label = platform::gui::Q(display);
    else if (!name.empty())
      label = platform::gui::Q(name);
  });
  if (auto* text = ControlOf<QLabel>(&page, kUserLabel)) text->setText(label);
  // A focused "Cancel Selection" that is disabled hands the focus to the next control.
  EnableControl(&page, kSelectUser, state.supported);
  // Both conditions are needed: a stored user alone does not enable the button on a queue that
  // takes no part.
  EnableControl(&page, kCancelSelection, state.supported && state.named);
  return state;
}

bool SelectDeviceUser(SheetPage& page, SheetContext& context) {
  if (context.printerName.empty()) return false;
  driverrecord::AuthUserInfo chosen{};
  if (!OpenAuthDialog(static_cast<HWND>(&page), context.printerName, chosen)) return false;
  WithForms([&](auto forms) {
    auto& record = SettingsOf(context, forms);
    record.AuthUserInfo.User = chosen.User;
    std::memcpy(record.AuthUserInfo.Password, chosen.Password, sizeof record.AuthUserInfo.Password);
    SetPrinterDevmodeUser(context.printer, record.AuthUserInfo);
    // The dialog can succeed without a user name, so the dependent options are checked here too.
    ClearSecurePrintWithoutUser(record);
  });
  // Clearing comes first; in the reverse order it would wipe the entry just registered.
  ClearRegistUserInfo(context.printerName);
  RegisterUserInfo(context.printerName, chosen.User);
  return true;
}

bool CancelDeviceUser(SheetPage& page, SheetContext& context) {
  if (context.printerName.empty()) return false;
  const std::u16string question = LoadUiText(kCancelQuestion);
  const std::u16string caption = LoadUiText(kCancelCaption);
  if (MessageBoxW(static_cast<HWND>(&page), question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  DeleteAuthUserInfo(context.printerName);
  WithForms([&](auto forms) {
    auto& record = SettingsOf(context, forms);
    // Must precede ClearSecurePrintWithoutUser, which does nothing while the record still names a
    // user.
    ForgetUser(record.AuthUserInfo);
    ClearSecurePrintWithoutUser(record);
    // Later jobs take the user from the default DEVMODE too: it must not keep the cancelled one.
    SetPrinterDevmodeUser(context.printer, record.AuthUserInfo);
  });
  ClearRegistUserInfo(context.printerName);
  return true;
}

}  // namespace qx71xpui
