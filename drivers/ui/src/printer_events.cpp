/*
 * Prepares and cleans up a print queue as the spooler reports events on it. PrinterEvent
 * normalises the queue name and sends the event to a helper: PrepareQueue writes the queue's
 * values, GiveGuid adds an identifier, RemoveQueue deletes what belongs to the queue. The helpers
 * open the queue by name through OpenedPrinter and share no state in memory; what one event leaves
 * for a later one is stored in the queue's printer data. The "Settings" file name and the GUID
 * written during preparation are what RemoveQueue later reads to find the file and the registry
 * keys to delete.
 */
#include "printer_events.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "build_column.h"
#include "driverrecord/custom_paper_file.h"
#include "driverrecord/device_profile.h"
#include "platform/account.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/module.h"
#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/spoolss.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform/profile.h"
#include "qx71xpui/qx71xpui.h"
#include "queue_data.h"
#include "tavpjlkit/tavpjlkit.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

// Suffix that PrinterEvent cuts from a queue name, so that the bare name is opened, stored and
// used in key paths.
constexpr std::u16string_view kLocalsplOnly = u",LocalsplOnly";
// Room for 25 UTF-16 units; the longest name PrepareQueue builds, eight hex digits and ".PKA",
// takes 12 and its zero.
constexpr DWORD kSettingsBytes = 50;
// Room for 257 UTF-16 units, so WriteText stores at most 256 characters of the name and a zero.
constexpr DWORD kPrinterNameBytes = 514;

// Owns a printer handle for one scope. A failed open leaves the handle null, so callers test Get()
// before use; copying is disabled because two owners would close the same handle twice.
class OpenedPrinter {
 public:
  OpenedPrinter(const std::u16string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    // Access 0 passes no defaults at all, which asks the spooler for its default access instead of
    // a specific mask.
    if (!OpenPrinterW(name.c_str(), &handle_, access != 0 ? &defaults : nullptr)) handle_ = nullptr;
  }
  ~OpenedPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Writes a fixed-size REG_SZ value: the text is cut to leave one unit for the zero and the rest is
// zero-filled, so the stored size is `bytes` whatever the length. `bytes` must be even and at
// least 2, since the copy limit is the unit count minus one.
void WriteText(HANDLE printer, const char16_t* name, const std::u16string& text, DWORD bytes) {
  std::vector<char16_t> padded(bytes / 2, u'\0');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), padded.size() - 1), padded.begin());
  SetPrinterDataW(printer, name, REG_SZ, reinterpret_cast<const BYTE*>(padded.data()), bytes);
}

// Builds a random GUID in the brace form that IsBraceGuid accepts, so GetPrinterGuid can read it
// back.
std::u16string NewGuid() {
  std::random_device random;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  unsigned char b[16];
  for (auto& value : b) value = static_cast<unsigned char>(byte(random));
  // The high half of this byte becomes 4, the mark of a random (version 4) GUID: 0xA7 turns into
  // 0x47.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  // The top two bits become binary 10, the standard variant: 0xFF turns into 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  const std::string text =
      platform::Format("{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2], b[3],
                       b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return platform::Utf8ToWide(text);
}

// Reads the stored record, or the build's default, and writes it back. A usable stored record
// therefore keeps its settings, while a queue without one gets a complete default; the saved copy
// carries no password.
void PrepareRecord(const std::u16string& name, HANDLE printer) {
  WithForms([&](auto forms) {
    typename decltype(forms)::Record record{};
    StoredOrDefault(name, printer, record);
    SavePrinterRecord(printer, record);
  });
}

// Runs for local queues only: a server name means the queue belongs to another machine, and
// unreadable names end it too.
void FaxExtras(const std::u16string& name, HANDLE printer) {
  const auto names = ReadQueueNames(printer);
  if (!names || !names->server.empty()) return;
  DWORD type = 0, kind = 0, needed = 0;
  // The read only tests whether the value exists. One already stored is left alone; the system
  // kind is written when the read fails.
  if (GetPrinterDataW(printer, u"Is_x86x64OS", &type, reinterpret_cast<LPBYTE>(&kind), sizeof kind, &needed) != 0) {
    kind = GetOsKind();
    SetPrinterDataW(printer, u"Is_x86x64OS", REG_DWORD, reinterpret_cast<const BYTE*>(&kind), sizeof kind);
  }
  WriteText(printer, u"PrinterName_DrvPrinterEvent", name, kPrinterNameBytes);
  // The SID names the Authenticated Users group, whose display name depends on the system
  // language; the English name is used when the lookup gives nothing.
  const std::u16string account = platform::AccountNameOfSid("S-1-5-11").value_or(u"Authenticated Users");
  ModSec(name.c_str(), account.c_str(), PRINTER_ACCESS_USE | JOB_ACCESS_ADMINISTER, 1);
}

// Stores a zero-based profile index, and only when it is below the "Count" of the driver's ini
// file. With Count 3 the indexes 0 to 2 are written; anything else leaves the value as it was.
void SetProfileIndex(HANDLE printer, int index) {
  const std::u16string ini = DriverIni();
  const int count = static_cast<int>(GetPrivateProfileIntW(u"MultiDevice", u"Count", 0, ini.c_str()));
  if (count <= 0 || index < 0 || index >= count) return;
  const DWORD value = static_cast<DWORD>(index);
  SetPrinterDataW(printer, driverrecord::kProfileIndexValue, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                  sizeof value);
}

// INITIALIZE and CACHE_REFRESH: the queue's values.
BOOL PrepareQueue(const std::u16string& name, INT event) {
  // Declared at function level because `impersonate` points into this library and is called at the
  // very end; unloading it earlier would leave that pointer dangling.
  platform::Library spoolss;
  PFN_ImpersonatePrinterClient impersonate = nullptr;
  HANDLE token = nullptr;
  if (event == PRINTER_EVENT_CACHE_REFRESH) {
    spoolss = platform::Library::Load("spoolss.dll");
    auto revert = spoolss.Bind<PFN_RevertToPrinterSelf>("RevertToPrinterSelf");
    impersonate = spoolss.Bind<PFN_ImpersonatePrinterClient>("ImpersonatePrinterClient");
    // Checked before reverting, so the thread never drops the client's identity without a way to
    // take it back.
    if (!spoolss || revert == nullptr || impersonate == nullptr) return FALSE;
    // From here the thread acts as the spooler itself, and the token is what restores the client
    // afterwards.
    token = revert();
  }
  {
    // INITIALIZE asks for full access because it also saves the record; CACHE_REFRESH opens with
    // the default access. The enclosing block closes the handle before the client's identity
    // returns.
    OpenedPrinter printer(name, event == PRINTER_EVENT_INITIALIZE ? PRINTER_ALL_ACCESS : 0);
    if (printer.Get() != nullptr) {
      if (event == PRINTER_EVENT_INITIALIZE) PrepareRecord(name, printer.Get());
      // The tick count in lower-case hex makes the file name, for example 0x1a2b3c gives
      // "1a2b3c.PKA". The format must stay in step with IsSettingsFileName, or RemoveQueue would
      // no longer recognise the name.
      const std::u16string settings =
          platform::Utf8ToWide(platform::Format("%x.PKA", static_cast<unsigned>(GetTickCount())));
      WriteText(printer.Get(), driverrecord::kSettingsValue, settings, kSettingsBytes);
      WriteText(printer.Get(), driverrecord::kPrinterNameValue, name, kPrinterNameBytes);
      if (FaxBuild()) FaxExtras(name, printer.Get());
      // The ini counts profiles from 1 and the stored index from 0: Default=2 stores 1, while 0 or
      // a missing entry stores nothing.
      const int defaultProfile = IniInt(u"MultiDevice", u"Default", 0);
      if (defaultProfile > 0) SetProfileIndex(printer.Get(), defaultProfile - 1);
    }
  }
  if (token != nullptr) impersonate(token);
  return TRUE;
}

// Gives a local queue a GUID once; an existing valid one is kept because the per-user keys are
// named after it. Failures are not reported: the answer is TRUE in every case.
BOOL GiveGuid(const std::u16string& name) {
  OpenedPrinter printer(name, PRINTER_ALL_ACCESS);
  if (printer.Get() == nullptr) return TRUE;
  const auto names = ReadQueueNames(printer.Get());
  if (!names || !names->server.empty()) return TRUE;
  if (!GetPrinterGuid(name)) SetPrinterGuid(name, NewGuid());
  return TRUE;
}

// Whether the name can stand as a single path or key component. An empty name or one with a
// separator would make the joined key path point at a different key.
bool IsPlainName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\:") == std::u16string_view::npos;
}

// The answer is FALSE when the queue cannot be opened or no path can be formed for its custom
// paper file. Registry cleanup is attempted in either case and does not change the answer.
BOOL RemoveQueue(const std::u16string& name) {
  BOOL result = FALSE;
  // Stays true when the names cannot be read, so the cleanup then covers the loaded user hives.
  bool local = true;
  {
    OpenedPrinter printer(name, PRINTER_ALL_ACCESS);
    if (printer.Get() != nullptr) {
      const auto names = ReadQueueNames(printer.Get());
      if (names) local = names->server.empty();
      // The one custom paper file of the platform root's profile.
      const auto settings = driverrecord::ReadSettingsValue(printer.Get());
      result = TRUE;
      // The stored name must match the form PrepareQueue writes; other text is never turned into a
      // path to delete.
      if (names && settings && IsSettingsFileName(*settings)) {
        if (const auto file = driverrecord::CustomPaperFilePath(names->driver, *settings)) {
          // With an error code the removal does not throw, so a file that is already gone does not
          // stop the cleanup.
          std::error_code error;
          std::filesystem::remove(*file, error);
        } else {
          result = FALSE;
        }
      }
    }
  }
  if (IsPlainName(name))
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + name).c_str());
  const auto guid = GetPrinterGuid(name);
  if (!guid) return result;
  // The queue's per-printer keys: ours and the authentication library's, which holds the user.
  const std::u16string keys[] = {u"Software\\Tervane\\Printers\\" + *guid, u"Software\\Pellan\\Printers\\" + *guid};
  // A connection to another machine's queue belongs to one user, so only the current user's keys
  // go.
  if (!local) {
    for (const auto& key : keys) RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    return result;
  }
  // Walks the user hives loaded at this moment. Deletions happen below each hive, not in
  // HKEY_USERS itself, so the index stays in step.
  for (DWORD index = 0;; ++index) {
    WCHAR sid[256]{};
    // The call overwrites this with the length of the name found, so it has to be set back to the
    // buffer size on each pass.
    DWORD length = 256;
    if (RegEnumKeyExW(HKEY_USERS, index, sid, &length, nullptr, nullptr, nullptr, nullptr) != 0) break;
    if (!IsPlainName(sid)) continue;
    for (const auto& key : keys) RegDeleteTreeW(HKEY_USERS, (std::u16string(sid) + u"\\" + key).c_str());
  }
  return result;
}

}  // namespace

// "1a2f.PKA" passes; ".PKA" alone fails on the length and "1A2F.PKA" on its capitals, because "%x"
// writes lower case.
bool IsSettingsFileName(std::u16string_view name) {
  if (name.size() <= 4 || !name.ends_with(u".PKA")) return false;
  for (char16_t c : name.substr(0, name.size() - 4))
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

DWORD GetOsKind() {
  const platform::VersionInfo version = platform::CurrentVersionInfo();
  if (version.platformId != VER_PLATFORM_WIN32_NT || version.major < 5 || (version.major == 5 && version.minor == 0))
    return 0;
  const DWORD kind = version.major == 5 ? 1 : 2;
  // A 64-bit system adds 2: version 10.0 gives 2 + 2 = 4, while 32-bit 5.1 stays at 1.
  return platform::IsWindows64Bit(version) ? kind + 2 : kind;
}

// Takes the name by value because it is shortened here before any helper sees it.
BOOL PrinterEvent(std::u16string printerName, INT event) {
  if (printerName.size() > 257) printerName.resize(257);
  // "Office,LocalsplOnly" becomes "Office"; everything from the suffix on is dropped.
  if (const auto cut = printerName.find(kLocalsplOnly); cut != std::u16string::npos) printerName.resize(cut);
  switch (event) {
    case PRINTER_EVENT_INITIALIZE:
    case PRINTER_EVENT_CACHE_REFRESH:
      // A failed preparation ends the event before a GUID is given. By the time GiveGuid runs,
      // PrepareQueue has already returned to the client's identity.
      if (!PrepareQueue(printerName, event)) return FALSE;
      return GiveGuid(printerName);
    case PRINTER_EVENT_ADD_CONNECTION:
      return GiveGuid(printerName);
    case PRINTER_EVENT_DELETE:
      return RemoveQueue(printerName);
    case PRINTER_EVENT_ATTRIBUTES_CHANGED:
    case PRINTER_EVENT_CONFIGURATION_UPDATE:
      // The fax build stores the name again on these events, so the value follows a renamed local
      // queue.
      if (FaxBuild()) {
        OpenedPrinter printer(printerName, PRINTER_ALL_ACCESS);
        const auto names = printer.Get() != nullptr ? ReadQueueNames(printer.Get()) : std::nullopt;
        if (names && names->server.empty())
          WriteText(printer.Get(), driverrecord::kPrinterNameValue, printerName, kPrinterNameBytes);
      }
      return TRUE;
    default:
      return TRUE;
  }
}

// Changes nothing in the queue: it succeeds when the level 1 data names a printer that opens with
// full access, and otherwise sets ERROR_INVALID_DATA for the caller.
BOOL UpgradePrinter(DWORD level, const BYTE* info) {
  const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(info);
  if (level == 1 && upgrade != nullptr && upgrade->pPrinterName != nullptr) {
    OpenedPrinter printer(upgrade->pPrinterName, PRINTER_ALL_ACCESS);
    if (printer.Get() != nullptr) return TRUE;
  }
  SetLastError(ERROR_INVALID_DATA);
  return FALSE;
}

}  // namespace qx71xpui
