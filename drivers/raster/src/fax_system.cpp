/*
 * Answers the fax dialogue's questions about accounts, queue, driver and device, and opens the
 * device's login page at a job's end. The account checks decide who may be at the other end of a
 * pipe: the job's owner as client, the spooler side as server. LaunchFaxLogin chains the queries:
 * queue name, device address, program path, browser and sender address. The first of these that
 * fails ends it before a program is started.
 */
#include "fax_system.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "client_address.h"
#include "driver_files.h"
#include "driverrecord/ugate_binding.h"
#include "fax_pipes.h"
#include "platform/account.h"
#include "platform/command_line.h"
#include "platform/format.h"
#include "platform/launcher.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/version.h"
#include "tavpjlkit/tavpjlkit.h"
#include "tavugate/tavugate.h"

namespace qx71xpgd {

namespace {

// A size in bytes, as the library call takes it: room for 32 UTF-16 characters including the
// terminator.
constexpr DWORD kAddressBytes = 64;

}  // namespace

// Looks up the name of the local system account from its well-known SID and compares it with the
// current user's name. The SID is fixed while the name varies with the system's language, so no
// name is written here. A failed query answers false.
bool IsSystemUser() {
  BYTE sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD sidSize = sizeof sid;
  WCHAR account[256] = {}, domain[256] = {};
  DWORD accountSize = std::size(account), domainSize = std::size(domain);
  SID_NAME_USE use;
  if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, sid, &sidSize) ||
      !LookupAccountSidW(nullptr, sid, account, &accountSize, domain, &domainSize, &use))
    return false;
  WCHAR user[257] = {};
  DWORD userSize = 257;
  if (!GetUserNameW(user, &userSize)) return false;
  const std::u16string_view name(account, accountSize);
  return platform::CompareNoCase(std::u16string_view(user).substr(0, name.size()), name) == 0;
}

platform::PipePeerCheck JobOwnerCheck(const std::u16string& owner) {
  // The owner is captured by value, so the check may outlive the caller's string. An empty owner,
  // or a client whose account has no name, is refused.
  return [owner](const platform::PipePeer& peer) {
    const std::optional<std::u16string> name =
        platform::AccountNameOfSid(platform::AccountSidOfPeer(peer.processId, peer.userId));
    return !owner.empty() && name && platform::CompareNoCase(*name, owner) == 0;
  };
}

std::u16string JobOwner(HANDLE printer, DWORD jobId) {
  DWORD needed = 0;
  // Asks for the size first: this call is expected to fail and fill in `needed`. A size too small
  // for the structure means the job could not be read.
  GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(printer, jobId, 1, buffer.data(), needed, &needed)) return {};
  const WCHAR* user = reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->pUserName;
  // pUserName points into the buffer, so the name must be copied into a string before the buffer
  // is released.
  return user != nullptr ? user : u"";
}

bool ServerIsSpoolerSide(const platform::PipePeer& server) {
  // The renderer can run in the same process as the worker, under the user's own account, so the
  // own process is accepted before the account is looked at. For others, an account that cannot be
  // read refuses the server.
  if (server.processId == ::getpid()) return true;
  const std::optional<std::string> sid = platform::AccountSidOfProcess(server.processId);
  return sid && *sid == platform::kLocalSystemSid;
}

bool GetFaxProgramPath(HANDLE printer, std::u16string& path) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  const WCHAR* module = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data())->pDriverPath;
  if (module == nullptr || module[0] == 0) return false;
  const std::u16string driverPath = module;
  const std::size_t folderEnd = driverPath.find_last_of(u"\\/");
  if (folderEnd == std::u16string::npos) return false;
  // The separator is kept: "C:\drv\a.dll" gives "C:\drv\QX71xFax.exe". A path without a folder has
  // been refused above.
  path = driverPath.substr(0, folderEnd + 1) + u"QX71xFax.exe";
  return true;
}

bool GetAuthPrinterAddress(const std::u16string& printerName, std::u16string& address) {
  platform::Library ugate = driverrecord::Ugate();
  auto get = ugate.Bind<PFN_GetPrinterAddressW>("GetPrinterAddressW");
  if (get == nullptr) return false;
  WCHAR buffer[kAddressBytes / sizeof(WCHAR)] = {};
  DWORD needed = 0;
  if (!get(printerName.c_str(), buffer, kAddressBytes, &needed)) return false;
  // Forces a terminator, so that an address filling the whole buffer still ends inside it.
  buffer[std::size(buffer) - 1] = 0;
  address = buffer[0] != 0 ? std::u16string(buffer) : u"127.0.0.1";
  return true;
}

int GetOsKind() {
  const platform::VersionInfo version = platform::CurrentVersionInfo();
  if (version.platformId != VER_PLATFORM_WIN32_NT) return 0;
  // A 64-bit system is one with a WOW64 system folder.
  WCHAR folder[MAX_PATH] = {};
  const UINT length = GetSystemWow64DirectoryW(folder, MAX_PATH);
  // A length of 0 means there is no such folder, and MAX_PATH or more that it did not fit. Version
  // 6.1 with the folder gives 4 and without it 2; version 5.2 gives 3 or 1.
  if (length > 0 && length < MAX_PATH &&
      std::u16string_view(folder, length).find(u"SysWOW64") != std::u16string_view::npos)
    return version.major < 6 ? 3 : 4;
  if (version.major >= 6) return 2;
  return version.major == 5 && version.minor >= 1 ? 1 : 0;
}

bool IsEmfDespoolingOn(const std::u16string& printerName) {
  const int kind = GetOsKind();
  // The setting counts from version 6 on only; older systems answer false without opening the
  // printer.
  if (kind != 2 && kind != 4) return false;
  PRINTER_DEFAULTSW read{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.c_str(), &printer, &read)) return false;
  DWORD type = 0, value = 0, needed = 0;
  const DWORD result =
      GetPrinterDataW(printer, u"EmfDespoolingSetting", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
  ClosePrinter(printer);
  // A missing value, another type or a number other than 1 counts as off.
  return result == 0 && type == REG_DWORD && value == 1;
}

std::u16string FaxLoginUrl(const std::u16string& device, int port, int serviceNo, const std::u16string& sender,
                           const std::u16string& digest, bool withDigest) {
  // Built in UTF-8 and widened at the end. The service number is padded to eight digits: 42 gives
  // SERVICENO=00000042.
  std::string url = "http://" + platform::WideToUtf8(device) + ":" + std::to_string(port) +
                    platform::Format("/FAXLOGIN.HTM?SERVICENO=%08d&SENDERIP=", serviceNo) +
                    platform::WideToUtf8(sender);
  if (withDigest) url += "&DIGEST=" + platform::WideToUtf8(digest);
  return platform::Utf8ToWide(url);
}

void LaunchFaxLogin(const FaxLoginJob& job) {
  if (job.simpleMode) return;
  // Prefers the queue's real name and falls back to the name the spooler reports for the handle.
  // The address lookup and the second open below both need it.
  std::u16string queue = GetPrinterRealName(job.printer);
  if (queue.empty()) {
    DWORD needed = 0;
    GetPrinterW(job.printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(job.printer, 2, buffer.data(), needed, &needed)) return;
    const WCHAR* name = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPrinterName;
    if (name == nullptr) return;
    queue = name;
  }
  std::u16string device;
  if (!GetAuthPrinterAddress(queue, device)) return;
  // This handle is opened here only to find the program path and is closed before the failure test
  // below, so each later return leaves nothing open. The job's own handle stays with the caller.
  HANDLE printer = OpenPrinterByRealName(queue);
  if (printer == nullptr) return;
  std::u16string program;
  const bool found = GetFaxProgramPath(printer, program);
  ClosePrinter(printer);
  WCHAR browser[MAX_PATH] = {};
  WCHAR sender[64] = {};
  if (!found || !GetDefBrowser(browser) || !GetIPAdddressW(sender)) return;
  // Fetched once, so that both addresses below carry the same number.
  const int serviceNo = GetServiceNo();
  const bool withDigest = !job.userName.empty();
  const std::u16string url = FaxLoginUrl(device, job.httpPort, serviceNo, sender, job.digest, withDigest);
  const std::u16string shown = FaxLoginUrl(device, job.httpPort, serviceNo, sender, {}, false);
  // The driver's ini file can change this pause; 3000 ms applies without an entry. The caller is
  // held up for that long before the program starts.
  const UINT delay = GetPrivateProfileIntW(u"SLEEP", u"VALUE", 3000, DriverIni().c_str());
  FaxClock().SleepFor(platform::Clock::Duration(delay));
  // The digest is a scrambled password: never on a command line.
  platform::StartOptions options;
  // The line break marks the end of the address for a program reading its input by lines.
  options.standardInput = platform::WideToUtf8(url) + "\n";
  platform::StartProgram(platform::WideToUtf8(program),
                         {"/ierun=" + platform::WideToUtf8(browser), "/url=" + platform::WideToUtf8(shown)},
                         std::move(options));
}

}  // namespace qx71xpgd
