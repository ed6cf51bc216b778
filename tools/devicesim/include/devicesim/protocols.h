#pragma once

// The protocol modules built into the simulator. Each module adds its routes in a function of
// its own (src/protocols/<module>.cpp); RegisterBuiltInProtocols calls every one of them.
#include <filesystem>

#include "devicesim/routes.h"

namespace devicesim {

void RegisterBuiltInProtocols(RouteTable& routes);

// GETMACHINESETTINGS on /cgi-bin/GetMachineSettings.cgi.
void RegisterMachineSettings(RouteTable& routes);

// GETUSERLIST, AUTHENTICATE and GETUSERINFO on their CGI paths. With the setting "networkmode"
// "1" the device answers the user queries with "FAIL_IS_NETWORK_MODE".
inline constexpr std::string_view kNetworkMode = "networkmode";
void RegisterUsers(RouteTable& routes);

// SUBSCRIBETOFEED and UNSUBSCRIBETOFEED, each user's feed, the documents on "/watchpost.htm"
// and their thumbnails (include/devicesim/information_server.h).
void RegisterInformationServer(RouteTable& routes);

// The scan box commands on /ScanBox.cgi and the page images on /loadimg.cgi.
void RegisterScanBox(RouteTable& routes);

// The fax send program's address books and cover page list (src/protocols/fax_books.cpp).
void RegisterFaxBooks(RouteTable& routes);
// The cover page store: LIST and CREATE on /UPCMD.CGI, the page image on /UPDATA.CGI and at
// each slot's IMAGEPATH (src/protocols/cover_page_store.cpp).
void RegisterCoverPageStore(RouteTable& routes);
// Makes the store also keep each page image it takes as a PNG, "coverpage-<slot>.png" in `folder`
// (created when missing), replacing the slot's earlier one. Call before the simulator starts.
void KeepCoverPagePictures(RouteTable& routes, const std::filesystem::path& folder);

// The scan-to-folder list on /cgi-bin/agtstp.htm and /cgi-bin/agtstp.cgi
// (include/devicesim/agent_list.h).
void RegisterAgentList(RouteTable& routes);

}  // namespace devicesim
