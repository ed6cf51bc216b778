#pragma once

// Routes of the simulator that the library's tests talk to: small commands that show what the
// device received (texts, users, passwords, uploads) and a download of any size.
#include "devicesim/simulator.h"

namespace xwire_testing {

inline constexpr const char* kTestPath = "/cgi-bin/Test.cgi";          // ECHO: TEXT back as ECHOED
inline constexpr const char* kLoginPath = "/cgi-bin/Login.cgi";        // LOGIN: needs Basic credentials
inline constexpr const char* kPasswordPath = "/cgi-bin/Password.cgi";  // CHECKPASSWORD: USER_NAME, PASSWORD
inline constexpr const char* kUploadPath = "/cgi-bin/Upload.cgi";      // any body: PARTS, BINSIZE
inline constexpr const char* kDownloadPath = "/cgi-bin/Download.cgi";  // GET ?size=N: N pattern bytes

void AddTestRoutes(devicesim::Simulator& simulator);

// The byte at `offset` of every download.
inline char PatternByte(std::size_t offset) { return static_cast<char>('A' + offset % 23); }

}  // namespace xwire_testing
