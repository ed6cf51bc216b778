#pragma once

// Accounts: which account runs a process, and the names a SID stands for.
//
// A process runs as the Unix user that started it, named by the SID "S-1-5-21-0-0-0-<uid>". The
// spooler's despool program is the exception: a print server runs it as the local system account
// (S-1-5-18, "SYSTEM"). The spooler asks for that when it starts the program
// (LaunchRequest::systemAccount); the platform takes the mark from the environment while it loads
// and removes it, so that the programs this process starts run as the user again.
//
// The mark is a convention among the processes of one Unix user, not a protection: it is a
// variable of the start environment, and any process of that user can start a program with it or
// write it into its own start environment (/proc/<pid>/environ is the process's own memory) later.
// So it never separates users. What it guards is only the choice between two roles of the same
// user: which hive a process sees as the system account's, the name GetUserNameW gives, and the fax
// worker's test that its pipe server is the spooler's side (a process marked so) rather than a
// program of the user.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/types.h"

struct SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
};

// A SID as Windows lays it out: SubAuthorityCount entries follow the header.
struct SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
  DWORD SubAuthority[1];
};
using PSID = void*;

enum WELL_KNOWN_SID_TYPE { WinLocalSystemSid = 22 };

enum SID_NAME_USE { SidTypeUser = 1, SidTypeWellKnownGroup = 5 };
using PSID_NAME_USE = SID_NAME_USE*;

inline constexpr DWORD SECURITY_MAX_SID_SIZE = 68;
inline constexpr DWORD ERROR_NONE_MAPPED = 1332;
inline constexpr DWORD ERROR_INVALID_SID = 1337;

namespace platform {

inline constexpr char kLocalSystemSid[] = "S-1-5-18";

// The SID of the account this process runs as, in its text form.
PLATFORM_API std::string CurrentAccountSid();

// The SID of the account process `pid` runs as; none when it has ended or cannot be looked at.
PLATFORM_API std::optional<std::string> AccountSidOfProcess(pid_t pid);

// The SID of a pipe or socket peer whose process and user were taken when it connected: its
// process's account while that still runs, else its user's (a process that has ended can no longer
// be asked, and a client may end before its server takes the connection).
PLATFORM_API std::string AccountSidOfPeer(pid_t pid, unsigned userId);

// The account name a SID in text form stands for ("SYSTEM", a user's login name); none when it
// names no account here.
PLATFORM_API std::optional<std::u16string> AccountNameOfSid(std::string_view sidText);

// The name of the account this process runs as ("SYSTEM" for the local system account, else the
// user's login name). `size` holds the buffer's characters; on success the characters written
// including the terminator, else ERROR_INSUFFICIENT_BUFFER with the characters needed.
PLATFORM_API BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);

// Only WinLocalSystemSid is known; `domainSid` is not used. `*size` holds the buffer's bytes and
// is set to the SID's length; too small: ERROR_INSUFFICIENT_BUFFER.
PLATFORM_API BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID domainSid, PSID sid, DWORD* size);

// The account and domain names of `sid` on this machine (`systemName` must be null): the local
// system account is "SYSTEM" in "NT AUTHORITY", a user SID its login name in this machine's name.
// Sizes in characters: on success the lengths written without the terminator; when either buffer
// is too small, ERROR_INSUFFICIENT_BUFFER with both sizes needed including the terminators.
// ERROR_NONE_MAPPED for a SID that names no account here.
PLATFORM_API BOOL LookupAccountSidW(LPCWSTR systemName, PSID sid, LPWSTR name, LPDWORD nameSize, LPWSTR domain,
                                    LPDWORD domainSize, PSID_NAME_USE use);

}  // namespace platform

using platform::CreateWellKnownSid;
using platform::GetUserNameW;
using platform::LookupAccountSidW;
