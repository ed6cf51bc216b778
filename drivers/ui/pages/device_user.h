#pragma once

// The device user of the queue as the Extended Functions page (printer) and the Fax Settings page
// (fax) show and change it. Choosing or cancelling a user acts at once, whether or not the sheet
// is applied later: on the authentication library's stored user, on the user block of the queue's
// default DEVMODE and on "RegistUserInfo"; the sheet's working settings follow.
#include <QString>

#include "driverrecord/records.h"
#include "sheet_page.h"

namespace qx71xpui {

// When the record names no user, Simple Mode and secure printing go off; 1 when a field changed.
INT ClearSecurePrintWithoutUser(driverrecord::PrinterData& record);
INT ClearSecurePrintWithoutUser(driverrecord::fax::PrinterData& record);

// What the user controls of a page show: whether the queue takes part in user authentication and
// whether a user is stored for it.
struct DeviceUserState {
  bool supported = false;
  bool named = false;
};

// Refreshes the working settings' user and password from the library's stored user, shows it on
// label 1653 (display name, else user name, else "No user selected.") and enables "Select User"
// (1654) for a queue that takes part and "Cancel Selection" (1655) when it has a user.
DeviceUserState ShowDeviceUser(SheetPage& page, SheetContext& context);

// "Select User": the library's login dialog over the page. For a chosen user the working settings
// take the user and password, the default DEVMODE the block (without password), Simple Mode and
// secure printing go when no name came back, and "RegistUserInfo" holds only this user. False,
// nothing changed, when the dialog was cancelled or the sheet has no printer.
bool SelectDeviceUser(SheetPage& page, SheetContext& context);

// "Cancel Selection": asks first; on Yes the library forgets the user, the working settings and the
// default DEVMODE's block lose user and password, Simple Mode and secure printing go, and
// "RegistUserInfo" is emptied. False, nothing changed, on No or without a printer.
bool CancelDeviceUser(SheetPage& page, SheetContext& context);

}  // namespace qx71xpui
