#pragma once

// Scanned black-and-white pages saved as one PDF file by the scan-to-PDF program's converter,
// through its PDF encoder beside the running program. The converter reads a document's pages
// as the scan box holds them, so each page is first written to `pageFolder` as the device codes
// it: a T.6 TIFF file "00000001_<page>.tif" with the page's resolution.
#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

namespace demo {

// "" when `output` was written, else why not. A page the encoder refuses fails the whole file
// (nothing is written then). Each page's resolution is its picture's.
std::string SaveScanAsPdf(const std::vector<QImage>& pages, const std::filesystem::path& output,
                          const std::filesystem::path& pageFolder);

}  // namespace demo
