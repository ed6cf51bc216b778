#pragma once

// The scan box commands behind ScanBoxClient, each over a link to the device (network or USB),
// and the page downloads of each transport.
#include <filesystem>
#include <string>
#include <string_view>

#include "pagemill/scan_box_client.h"
#include "scan_box_link.h"

namespace pagemill {

// The root listing into `tables` (record 0 the root named `rootName`, then at most 127 folders):
// 1 when the answer said 600 or listed a folder, its other CODE, or 0.
int ListScanBox(BoxLink& link, const HttpXmlApiTable& api, ScanBoxTables& tables, std::u16string_view rootName);
// A folder listing into `tables` (at most 256 documents): 1 or 0; `error` gets a CODE other than
// 600. A folder id of 0 sends nothing.
int ListBoxFolder(BoxLink& link, const HttpXmlApiTable& api, ScanBoxTables& tables, const BoxFolderRecord& folder,
                  const std::u16string& password, int& error);
// GETIMAGEINFO of a page (its number in decimal): 1 with CODE 600, the answer's other CODE, or 0.
int GetImageInfo(BoxLink& link, const HttpXmlApiTable& api, DWORD fileId, int page, PageImageInfo& info);
// DELETE: 1 or 0; `error` (may be null) gets a CODE other than 600.
int DeleteBoxDocument(BoxLink& link, const HttpXmlApiTable& api, DWORD fileId, int* error);

// GET "/loadimg.cgi?FileID=%08X&PageNumber=%d" into the page file.
int NetLoadPageImage(const HttpXmlApiTable& api, const std::string& host, int port, DWORD fileId, int page,
                     const std::filesystem::path& file);
// GETFILE, then its GETDATA blocks into the page file, made anew; a failed download leaves no file.
int UsbLoadPageImage(BoxLink& link, const HttpXmlApiTable& api, DWORD fileId, int page,
                     const std::filesystem::path& file);

}  // namespace pagemill
