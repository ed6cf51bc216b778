#pragma once

// "RegistUserInfo": the users registered for a queue, one entry a port. Read within the bytes
// stored (a damaged value counts as empty); written with every password field zero-filled.
#include <span>
#include <string>
#include <vector>

#include "driverrecord/records.h"
#include "ui_records.h"

namespace qx71xpui {

// The entries of a stored value that lie whole within its bytes, each key terminated; none for a
// value whose header is damaged.
std::vector<RegistUserInfoEntry> ParseRegistUserInfo(std::span<const BYTE> bytes);

// The registered user of the queue's port with its password from the authentication library's
// store (or a password field an earlier writer filled); false when the queue has none.
bool ReadRegistUser(const std::u16string& printerName, AuthenticationUserInfoW& user, WCHAR (&password)[64]);
// Registers `user` for the queue's port, replacing that port's entry; TRUE when written.
bool RegisterUserInfo(const std::u16string& printerName, const AuthenticationUserInfoW& user);
// Writes the empty value.
void ClearRegistUserInfo(const std::u16string& printerName);

}  // namespace qx71xpui
