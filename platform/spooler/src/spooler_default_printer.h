#pragma once

// The user's default printer, kept where Windows keeps it: HKEY_CURRENT_USER
// "Software\Microsoft\Windows NT\CurrentVersion\Windows" "Device" = "<printer>,winspool,Ne00:".
// Private to the spooler.
#include <string>

namespace platform::spooler {

// Clears the user's default when it names `printer` (a queue being deleted).
void ForgetDefaultPrinter(const std::u16string& printer);

}  // namespace platform::spooler
