#pragma once

// The independent readers that judge the PDF encoder's output: qpdf and poppler's programs.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pagecodec_testing/page_fixtures.h"

namespace pagecodec_testing {

// Runs a program (found on PATH) with `args`; answers its exit status, its standard output in
// `output`.
int RunTool(const std::vector<std::string>& args, std::string* output = nullptr);
// A PBM (P4) file as a bitmap.
Bitmap ReadPbm(const std::string& bytes);
// pdfinfo's page sizes in points, width and height of each page.
std::vector<std::pair<double, double>> PdfPageSizes(const std::filesystem::path& pdf);
// The images pdfimages extracts (-j: JPEG as they are, 1-bit as PBM), in order, as file bytes.
std::vector<std::string> PdfImages(const std::filesystem::path& pdf, std::vector<std::string>* extensions);

}  // namespace pagecodec_testing
