/*
 * Answers which account a process runs as and what that account is called, working throughout on
 * SIDs in text form. The current account is the mark taken from the environment at load, or else
 * the effective user id. Other processes are judged by their /proc entries. The Windows-style
 * calls at the end build on this: binary SIDs are first turned into text, and one lookup then
 * gives the name, domain and kind for both GetUserNameW and LookupAccountSidW.
 */
#include "platform/account.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "account_sid.h"
#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr BYTE kNtAuthority[6] = {0, 0, 0, 0, 0, 5};
constexpr DWORD kLocalSystemRid = 18;
constexpr char kSystemName[] = "SYSTEM";
constexpr char kSystemDomain[] = "NT AUTHORITY";

// Empty means no mark was taken. The string is a local static because TakeAccountMark runs while
// the library loads, when a plain global in this file might not be constructed yet.
std::string& MarkedAccount() {
  static std::string sid;
  return sid;
}

// Taken while the library loads, before the program starts threads of its own, and removed so that
// the programs this one starts run as the user.
__attribute__((constructor)) void TakeAccountMark() {
  if (const char* value = std::getenv(kAccountVariable)) {
    // Only the exact local system SID is accepted. Any other value is ignored, yet the variable is
    // still removed.
    if (std::strcmp(value, kLocalSystemSid) == 0) MarkedAccount() = value;
    ::unsetenv(kAccountVariable);
  }
}

// Falls back to the number in decimal when the user database has no entry, an empty name, or an
// entry too large for the buffer, so the result is not empty.
std::string LoginName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return found->pw_name;
  return std::to_string(uid);
}

// The text form of a binary SID; empty when it is not one (revision 1, at most 15 sub-authorities).
std::string SidText(const SID* sid) {
  if (sid == nullptr || sid->Revision != 1 || sid->SubAuthorityCount > 15) return {};
  std::uint64_t authority = 0;
  // The authority is stored with its highest byte first: {0, 0, 0, 0, 0, 5} becomes 5, and with
  // the one sub-authority 18 the text is "S-1-5-18".
  for (BYTE byte : sid->IdentifierAuthority.Value) authority = authority << 8 | byte;
  std::string text = "S-1-" + std::to_string(authority);
  for (BYTE i = 0; i < sid->SubAuthorityCount; ++i) text += "-" + std::to_string(sid->SubAuthority[i]);
  return text;
}

// Whether `text` and its terminator fit in `size` characters of `buffer`.
bool FitsInto(const std::u16string& text, LPWSTR buffer, DWORD size) { return buffer != nullptr && size > text.size(); }

// Writes text.size() + 1 characters without a check, so FitsInto must have agreed first.
void CopyInto(const std::u16string& text, LPWSTR buffer) {
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
}

std::u16string ComputerName() {
  WCHAR name[256];
  DWORD size = 256;
  return GetComputerNameW(name, &size) ? std::u16string(name, size) : u"localhost";
}

// The whole of a small /proc file; none when it cannot be read.
std::optional<std::string> ProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  constexpr std::size_t kLimit = 4 << 20;  // more than any environment a process can be given
  char chunk[4096];
  // The last, short read fails but still delivers bytes, which gcount() reports. Testing only the
  // stream would lose the tail of the file.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, std::size_t(in.gcount()));
    if (bytes.size() > kLimit) return std::nullopt;
  }
  return bytes;
}

// The account, domain and kind a SID in text form names here; false when it names none.
bool AccountOfSid(std::string_view text, std::u16string& account, std::u16string& where, SID_NAME_USE& kind) {
  if (text == kLocalSystemSid) {
    account = Utf8ToWide(kSystemName);
    where = Utf8ToWide(kSystemDomain);
    kind = SidTypeWellKnownGroup;
    return true;
  }
  // The start is capped at the text's length because substr throws beyond it, and the prefix is
  // not checked until the next step.
  const std::string_view digits = text.substr(std::min(text.size(), kUserSidPrefix.size()));
  // Ten digits are enough for the largest 32-bit id, 4294967295, and few enough that stoull cannot
  // overflow.
  if (!text.starts_with(kUserSidPrefix) || digits.empty() || digits.size() > 10 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const auto uid = static_cast<std::uint32_t>(std::stoull(std::string(digits)));
  // Writing the id back out rejects what the cast or the parse would hide: "4294967296" is cut to
  // 0 and "007" becomes 7, and neither matches its own text again.
  if (UserSid(uid) != text) return false;
  account = Utf8ToWide(LoginName(static_cast<uid_t>(uid)));
  where = ComputerName();
  kind = SidTypeUser;
  return true;
}

}  // namespace

std::string UserSid(std::uint32_t uid) { return std::string(kUserSidPrefix) + std::to_string(uid); }

// The mark wins over the user id, so a marked process is the system account whatever user it runs
// as.
std::string CurrentAccountSid() {
  return MarkedAccount().empty() ? UserSid(static_cast<std::uint32_t>(::geteuid())) : MarkedAccount();
}

// The environment a process was started with stays in /proc after it removed the mark, so the mark
// read there tells how it was started.
std::optional<std::string> AccountSidOfProcess(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  if (pid == ::getpid()) return CurrentAccountSid();
  const std::optional<std::string> status = ProcFile(pid, "status");
  const std::optional<std::string> environment = ProcFile(pid, "environ");
  if (!status || !environment) return std::nullopt;
  // The whole entry is compared, name and value, so a longer value or another variable containing
  // this text does not count.
  const std::string mark = std::string(kAccountVariable) + "=" + kLocalSystemSid;
  std::size_t start = 0;
  while (start < environment->size()) {
    std::size_t end = environment->find('\0', start);
    // Entries end with a NUL. The last one may lack it and then runs to the end of the data.
    if (end == std::string::npos) end = environment->size();
    if (environment->compare(start, end - start, mark) == 0) return std::string(kLocalSystemSid);
    start = end + 1;
  }
  // "Uid:\treal\teffective\t...".
  const std::size_t line = status->find("\nUid:");
  if (line == std::string::npos) return std::nullopt;
  // Skips the five characters of "\nUid:" and stops at the end of that line. The search for the
  // end starts one further on, or it would find the newline that opened the match.
  std::istringstream fields(status->substr(line + 5, status->find('\n', line + 1) - line - 5));
  unsigned long real = 0, effective = 0;
  if (!(fields >> real >> effective)) return std::nullopt;
  return UserSid(static_cast<std::uint32_t>(effective));
}

// When /proc gives no answer, the user id supplied by the caller decides, and the mark then plays
// no part.
std::string AccountSidOfPeer(pid_t pid, unsigned userId) {
  return AccountSidOfProcess(pid).value_or(UserSid(static_cast<std::uint32_t>(userId)));
}

// The size counts the terminator both on success and when the buffer is too small: a name of 4
// characters gives 5. LookupAccountSidW differs on success.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string name = AccountNameOfSid(CurrentAccountSid()).value_or(u"");
  if (!FitsInto(name, buffer, *size)) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  CopyInto(name, buffer);
  *size = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}

BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID, PSID sid, DWORD* size) {
  if (type != WinLocalSystemSid || size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // One byte each for revision and count, six for the authority and four for the sub-authority.
  constexpr DWORD kLength = 12;  // the header and one sub-authority
  if (sid == nullptr || *size < kLength) {
    *size = kLength;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  SID system{1, 1, {}, {kLocalSystemRid}};
  std::copy(std::begin(kNtAuthority), std::end(kNtAuthority), system.IdentifierAuthority.Value);
  std::memcpy(sid, &system, kLength);
  *size = kLength;
  return TRUE;
}

BOOL LookupAccountSidW(LPCWSTR systemName, PSID sid, LPWSTR name, LPDWORD nameSize, LPWSTR domain, LPDWORD domainSize,
                       PSID_NAME_USE use) {
  if (systemName != nullptr && *systemName != 0) {
    SetLastError(ERROR_NONE_MAPPED);  // no other machine's accounts are known here
    return FALSE;
  }
  if (nameSize == nullptr || domainSize == nullptr || use == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null SID also gives empty text, so it is refused as invalid together with malformed ones.
  const std::string text = SidText(static_cast<const SID*>(sid));
  if (text.empty()) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  std::u16string account, where;
  SID_NAME_USE kind;
  if (!AccountOfSid(text, account, where, kind)) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  // Both sizes are reported even if only one buffer is too small, and neither buffer is written,
  // so one retry with the new sizes is enough. They include the terminator here; the sizes set on
  // success do not.
  if (!FitsInto(account, name, *nameSize) || !FitsInto(where, domain, *domainSize)) {
    *nameSize = static_cast<DWORD>(account.size() + 1);
    *domainSize = static_cast<DWORD>(where.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  CopyInto(account, name);
  CopyInto(where, domain);
  *nameSize = static_cast<DWORD>(account.size());
  *domainSize = static_cast<DWORD>(where.size());
  *use = kind;
  return TRUE;
}

std::optional<std::u16string> AccountNameOfSid(std::string_view sidText) {
  std::u16string account, where;
  SID_NAME_USE kind;
  if (!AccountOfSid(sidText, account, where, kind)) return std::nullopt;
  return account;
}

}  // namespace platform
