/*
 * Keeps a queue's registered users in its RegistUserInfo printer data, a header followed by
 * fixed-size entries keyed by port name. Reading and registering both open the printer, look up
 * the port and parse the stored value into a vector. Registering then writes the whole value back,
 * and clearing writes one without entries. Passwords are blanked on the way out, so a read asks
 * driverrecord::FillPassword whenever the stored field is empty.
 */
#include "regist_user.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "driverrecord/ugate_binding.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "queue_data.h"
#include "ui_records.h"

namespace qx71xpui {

namespace {

// Room for a header and 64 entries. GetPrinterDataW reports an error for a longer value, which
// ReadEntries turns into an empty list.
constexpr DWORD kMaxValueBytes = sizeof(RegistUserInfoHeader) + 64 * sizeof(RegistUserInfoEntry);

std::optional<std::u16string> PortOf(HANDLE printer) {
  const auto names = ReadQueueNames(printer);
  // The length limit also bounds the copy into entry.Key in RegisterUserInfo.
  if (!names || names->port.size() >= 260) return std::nullopt;
  return names->port;
}

std::vector<RegistUserInfoEntry> ReadEntries(HANDLE printer) {
  std::vector<BYTE> bytes(kMaxValueBytes);
  DWORD type = 0, size = 0;
  if (GetPrinterDataW(printer, u"RegistUserInfo", &type, bytes.data(), kMaxValueBytes, &size) != 0 ||
      type != REG_BINARY)
    return {};
  // Only the bytes the spooler reported are parsed, not the zero-filled rest of the buffer.
  return ParseRegistUserInfo(std::span(bytes.data(), size));
}

bool WriteEntries(HANDLE printer, const std::vector<RegistUserInfoEntry>& entries) {
  RegistUserInfoHeader header{};
  std::memcpy(header.Magic, kRegistUserInfoMagic, 4);
  header.HeaderSize = sizeof header;
  header.Count = static_cast<INT>(entries.size());
  // An empty list still stores a header, with TotalSize 0, which ParseRegistUserInfo reads back as
  // no entries.
  header.TotalSize =
      entries.empty() ? 0 : static_cast<INT>(sizeof header + entries.size() * sizeof(RegistUserInfoEntry));
  std::vector<BYTE> bytes(sizeof header + entries.size() * sizeof(RegistUserInfoEntry));
  std::memcpy(bytes.data(), &header, sizeof header);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Works on a copy, so the caller's entries keep their passwords; EntrySize is stamped here and
    // callers need not set it.
    RegistUserInfoEntry entry = entries[i];
    entry.EntrySize = sizeof entry;
    std::memset(entry.Password, 0, sizeof entry.Password);
    std::memcpy(bytes.data() + sizeof header + i * sizeof entry, &entry, sizeof entry);
  }
  return SetPrinterDataW(printer, u"RegistUserInfo", REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) == 0;
}

HANDLE OpenFull(const std::u16string& printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return OpenPrinterW(printerName.c_str(), &printer, &all) ? printer : nullptr;
}

}  // namespace

std::vector<RegistUserInfoEntry> ParseRegistUserInfo(std::span<const BYTE> bytes) {
  RegistUserInfoHeader header{};
  if (bytes.size() < sizeof header) return {};
  std::memcpy(&header, bytes.data(), sizeof header);
  // Entries are located by the stored HeaderSize, so a header longer than the struct is accepted
  // as long as it lies within the bytes.
  if (std::memcmp(header.Magic, kRegistUserInfoMagic, 4) != 0 || header.HeaderSize < 16 ||
      static_cast<std::size_t>(header.HeaderSize) > bytes.size() || header.Count < 0)
    return {};
  // A negative TotalSize becomes 0 and yields no entries; one beyond the stored bytes is cut to
  // them.
  const std::size_t end = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(std::max(header.TotalSize, 0)));
  std::vector<RegistUserInfoEntry> entries;
  std::size_t offset = static_cast<std::size_t>(header.HeaderSize);
  // Count is only an upper limit: a Count of 3 with room for two whole entries gives two.
  for (INT i = 0; i < header.Count && offset + sizeof(RegistUserInfoEntry) <= end; ++i) {
    RegistUserInfoEntry entry{};
    std::memcpy(&entry, bytes.data() + offset, sizeof entry);
    entry.Key[std::size(entry.Key) - 1] = 0;
    entries.push_back(entry);
    offset += sizeof entry;
  }
  return entries;
}

bool ReadRegistUser(const std::u16string& printerName, AuthenticationUserInfoW& user, WCHAR (&password)[64]) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(printerName.c_str(), &printer, &use)) return false;
  const auto port = PortOf(printer);
  // Without a port the list stays empty, so the loop below never dereferences an empty port.
  const auto entries = port ? ReadEntries(printer) : std::vector<RegistUserInfoEntry>{};
  ClosePrinter(printer);
  for (const auto& entry : entries) {
    if (std::u16string(entry.Key) != *port) continue;
    user = entry.User;
    // The texts come from stored bytes and may lack a terminator, so one is forced into each.
    user.DisplayName[std::size(user.DisplayName) - 1] = 0;
    user.UserName[std::size(user.UserName) - 1] = 0;
    user.UserGroup[std::size(user.UserGroup) - 1] = 0;
    std::memcpy(password, entry.Password, sizeof password);
    password[63] = 0;
    if (password[0] == 0) {
      driverrecord::AuthUserInfo info{};
      info.User = user;
      driverrecord::FillPassword(printerName, info);
      std::memcpy(password, info.Password, sizeof info.Password);
    }
    return true;
  }
  return false;
}

bool RegisterUserInfo(const std::u16string& printerName, const AuthenticationUserInfoW& user) {
  HANDLE printer = OpenFull(printerName);
  if (printer == nullptr) return false;
  bool written = false;
  if (const auto port = PortOf(printer)) {
    auto entries = ReadEntries(printer);
    // Removes every entry with this key, so duplicates collapse into the one appended below; other
    // ports' entries are kept.
    std::erase_if(entries, [&](const RegistUserInfoEntry& e) { return std::u16string(e.Key) == *port; });
    RegistUserInfoEntry entry{};
    std::copy(port->begin(), port->end(), entry.Key);
    entry.User = user;
    entries.push_back(entry);
    written = WriteEntries(printer, entries);
  }
  ClosePrinter(printer);
  return written;
}

void ClearRegistUserInfo(const std::u16string& printerName) {
  HANDLE printer = OpenFull(printerName);
  if (printer == nullptr) return;
  WriteEntries(printer, {});
  ClosePrinter(printer);
}

}  // namespace qx71xpui
