// scan_to_pdf: saves scanned black-and-white pages (BMP files, as twainhost writes them) as one
// PDF file through the scan-to-PDF program's PDF encoder.
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/scan_to_pdf.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("Usage: scan_to_pdf OUTPUT.pdf PAGE.bmp ...\n", stderr);
    return 2;
  }
  // Pages up to A3 at 600 dpi, which the reader sizes at 32 bits a pixel.
  QImageReader::setAllocationLimit(300);
  std::vector<QImage> pages;
  for (int i = 2; i < argc; ++i) {
    QImage page;
    if (!page.load(QString::fromLocal8Bit(argv[i]))) {
      std::fprintf(stderr, "scan_to_pdf: %s is not a picture that can be read\n", argv[i]);
      return 1;
    }
    pages.push_back(std::move(page));
  }
  // The pages as the device stores them, in a folder of their own that goes again afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "scan_to_pdf.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("scan_to_pdf: a page folder");
    return 1;
  }
  const std::filesystem::path output = std::filesystem::absolute(argv[1]);
  std::string failure;
  try {
    failure = demo::SaveScanAsPdf(pages, output, pattern);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  if (!failure.empty()) {
    std::fprintf(stderr, "scan_to_pdf: %s\n", failure.c_str());
    return 1;
  }
  std::printf("%zu pages saved as %s\n", pages.size(), output.c_str());
  return 0;
}
