#pragma once

// Records the interface DLL stores beside "PrinterData": the users registered for a queue
// ("RegistUserInfo") and the paper form names ("PrinterDB").
#include <cstddef>

#include "driverrecord/paper_table.h"
#include "driverrecord/records.h"
#include "driverrecord/stored_records.h"

namespace qx71xpui {

// "RegistUserInfo": a 16-byte header, then `Count` entries of 988 bytes. The password field is
// written zero-filled; the password stays in the authentication library's per-user store.
struct RegistUserInfoHeader {
  BYTE Magic[4];   // "QJXW"
  INT HeaderSize;  // 16; the entries begin at this offset
  INT TotalSize;   // header and entries in bytes (0 in the empty value)
  INT Count;
};

struct RegistUserInfoEntry {
  INT EntrySize;   // 988
  WCHAR Key[260];  // the queue's port name
  WCHAR Password[64];
  AuthenticationUserInfoW User;
};

inline constexpr BYTE kRegistUserInfoMagic[4] = {'Q', 'J', 'X', 'W'};

static_assert(sizeof(RegistUserInfoHeader) == 16);
static_assert(sizeof(RegistUserInfoEntry) == 988 && offsetof(RegistUserInfoEntry, Password) == 524);
static_assert(offsetof(RegistUserInfoEntry, User) == 652);
static_assert(sizeof(driverrecord::PaperTable) == 48);
// One "PrinterDB" slot a paper: 80 UTF-16 characters.
inline constexpr std::size_t kFormNameChars = 80;
static_assert(kFormNameChars * sizeof(WCHAR) == 160 && driverrecord::kPrinterDbRecordBytes == 160);

}  // namespace qx71xpui
