#pragma once

// The device address and HTTP port as the address pages show, store and open them.
#include <optional>
#include <string>

#include "platform/types.h"

namespace rollout {

// The number a port edit holds (digits only, as the edit accepts them); none for another text.
std::optional<DWORD> PortNumber(const std::u16string& text);
// The port to store from the edit: its number when 1 to 65535, else the stored port. A number
// above 65535 is not cut to another port.
WORD PortToStore(const std::u16string& text, WORD stored);
// What the edit shows once left: the stored port for a text that is no port number, 1 for 0,
// else the number.
std::u16string PortShownOnLeave(const std::u16string& text, WORD stored);

// The device's administration page for an address (first octet in the high byte) and HTTP port.
std::u16string DeviceAdminUrl(DWORD address, WORD port);

}  // namespace rollout
