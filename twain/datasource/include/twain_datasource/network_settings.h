#pragma once

// Where the network data source finds its device: "Server Address" and "HTTPPort" under the
// user's key "SOFTWARE\Tervane\<RegKey>\Common", filled from the device search's stored choice
// when missing. Without RegKey nothing is read or stored.
#include <string>

#include "platform/types.h"
#include "twain_datasource/scan_box.h"

namespace tavds {

inline constexpr DWORD kDefaultHttpPort = 80;

// The stored address; when empty, the search library's stored device (no dialog), which is then
// stored. May be empty.
std::string GetServerAddress();
// The stored port; when missing or 0, the search library's stored device's port. A value outside
// 1 to 65535 gives 80.
DWORD GetHttpPort();
// Stores the port; a value outside 1 to 65535 is stored as 80.
void SetHttpPort(DWORD port);
// Stores the address as it is.
void SetServerAddress(const std::string& address);

// The network source's page fetch (a PageFetch): the stored device's "/loadimg.cgi".
bool FetchPageOverHttp(DWORD fileId, int page, const std::string& path);
// The scan box of the stored device over HTTP, its address read afresh at each call.
BoxTransport& NetworkBoxTransport();

}  // namespace tavds
