#pragma once

// PDF files written by hand for tests and benchmarks: pages of W x H points, each with its own
// content stream (PDF drawing operators) and the resources it names (a dictionary), turned by
// `rotate` degrees clockwise when shown (the pages' /Rotate), the cross-reference table at the
// offsets the file really has.
#include <cstdio>
#include <string>
#include <vector>

namespace gdiprint_testing {

inline std::string PdfOfPages(int width, int height, const std::vector<std::string>& contents,
                              const std::string& resources = "<< >>", int rotate = 0) {
  const std::size_t pages = contents.size();
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) {
    const std::size_t page = 3 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    const std::string turn = rotate != 0 ? " /Rotate " + std::to_string(rotate) : "";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "]" + turn + " /Contents " + std::to_string(page + 1) +
                      " 0 R /Resources " + resources + " >>");
    objects.push_back("<< /Length " + std::to_string(contents[i].size()) + " >>\nstream\n" + contents[i] + "endstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// One page with one rectangle (x y width height, from the bottom left) filled with "r g b" (0..1).
inline std::string OnePagePdf(int width, int height, const std::string& rect, const std::string& rgb) {
  return PdfOfPages(width, height, {rgb + " rg " + rect + " re f\n"});
}

}  // namespace gdiprint_testing
