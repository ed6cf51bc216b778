/*
 * Rewrites one block inside the printer's stored default DEVMODE by reading the whole level 2
 * record, patching it in place and sending the same buffer back. Both overloads go through one
 * template, which ties each block type to its own DEVMODE layout.
 */
#include "devmode_user.h"

#include <cstring>
#include <vector>

#include "platform/spooler.h"

namespace qx71xpui {

namespace {

template <class Devmode, class Block>
bool WriteDevmodeUser(HANDLE printer, const Block& block) {
  using Private = decltype(Devmode::Private);
  static_assert(sizeof(Block) == sizeof(Private::AuthUserInfo));
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  DEVMODEW* devmode = info->pDevMode;
  // Both sizes must match exactly before the cast; with a private part of another length the copy
  // could land at the wrong offset.
  if (devmode == nullptr || devmode->dmSize != sizeof(DEVMODEW) || devmode->dmDriverExtra != sizeof(Private))
    return false;
  auto* driver = reinterpret_cast<Devmode*>(devmode);
  std::memcpy(&driver->Private.AuthUserInfo, &block, sizeof block);
  // Cleared after the copy, since the block may bring a password with it; the caller's block keeps
  // its own.
  std::memset(driver->Private.AuthUserInfo.Password, 0, sizeof driver->Private.AuthUserInfo.Password);
  return SetPrinterW(printer, 2, buffer.data(), 0) != FALSE;
}

}  // namespace

bool SetPrinterDevmodeUser(HANDLE printer, const driverrecord::AuthUserInfo& block) {
  return WriteDevmodeUser<driverrecord::DriverDevmode>(printer, block);
}

bool SetPrinterDevmodeUser(HANDLE printer, const driverrecord::fax::AuthUserInfo& block) {
  return WriteDevmodeUser<driverrecord::fax::DriverDevmode>(printer, block);
}

}  // namespace qx71xpui
