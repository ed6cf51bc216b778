#pragma once

// The device user block (`AuthUserInfo`) in the queue's default DEVMODE, which the pages that
// choose or cancel the device user change at once, before the sheet applies.
#include "driverrecord/records.h"

namespace qx71xpui {

// Copies `block` into the AuthUserInfo of the queue's default DEVMODE, its password zero-filled,
// when that DEVMODE is the driver's (private part of the block's build); TRUE when written.
bool SetPrinterDevmodeUser(HANDLE printer, const driverrecord::AuthUserInfo& block);
bool SetPrinterDevmodeUser(HANDLE printer, const driverrecord::fax::AuthUserInfo& block);

}  // namespace qx71xpui
