#pragma once

// Real documents for the printing roads' benchmarks: manuals that Debian packages the tree installs
// ship as PDF (text in embedded Type 1 fonts), every page overlaid with vector drawings (lines,
// curves, dashes, black and grey fills) and every other page with a colour photo as well. The
// overlay is PostScript made here and turned into PDF by Ghostscript; qpdf cuts the manuals to
// their pages and lays the overlay on them. Header only; needs gs, qpdf and gzip on PATH.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace bench_common {

struct PrintDocument {
  std::string name;            // as the benchmark names it: the manual and its page count
  std::filesystem::path file;  // the PDF made
  int pages = 0;               // its page count
  bool letter = false;         // US Letter pages (else A4)
};

// The manuals, in the packages the tree's own depend on: fontconfig's user guide (Qt's GUI
// library), the shared MIME info specification (GLib, Qt), zlib's CRC paper (zlib1g-dev, under
// libpng-dev). Compressed ones are unpacked with gzip.
struct DocumentSource {
  const char* name;
  const char* path;
  int pages;  // taken from the first page on
  bool letter;
};
inline constexpr DocumentSource kDocumentSources[] = {
    {"fontconfig_user_10", "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz", 10, false},
    {"shared_mime_info_17", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf", 17, true},
    {"zlib_crc_29", "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz", 29, true},
};

// A 600 x 400 photo-like picture (gradients, waves, a dark disc, a light square) as RGB bytes.
inline std::string OverlayPhoto() {
  constexpr int kWidth = 600, kHeight = 400;
  std::string rgb;
  rgb.reserve(std::size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - kWidth * 0.3, dy = y - kHeight * 0.5;
      std::uint8_t r = std::uint8_t(128 + 127 * std::sin(x * 0.02 + y * 0.013)), g = std::uint8_t(255 * x / kWidth),
                   b = std::uint8_t(255 * y / kHeight);
      if (dx * dx + dy * dy < kHeight * kHeight / 16.0) r = g = b = 0x20;
      if (x > kWidth * 0.6 && x < kWidth * 0.9 && y > kHeight * 0.2 && y < kHeight * 0.5) r = g = b = 0xE6;
      rgb += char(r), rgb += char(g), rgb += char(b);
    }
  return rgb;
}

// The overlay's two Letter pages: drawings and the photo, then the drawings alone.
inline std::string OverlayPostScript(const std::filesystem::path& photo) {
  return R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/drawings {
  gsave 470 110 translate 0.3 setlinewidth 0 setgray
  0 1 47 { pop 0 0 moveto 70 0 lineto stroke 7.5 rotate } for
  grestore
  gsave 0.85 setgray 90 110 50 0 360 arc fill 0.5 setgray 160 70 80 60 rectfill grestore
  gsave 0 0 0.5 setrgbcolor 2 setlinewidth
  60 250 moveto 160 330 260 170 360 250 curveto stroke
  60 230 moveto 160 310 260 150 360 230 curveto stroke
  [6 3] 0 setdash 1 setlinewidth 0 setgray 300 40 moveto 400 40 lineto 380 120 lineto 320 120 lineto closepath
  stroke grestore
} def
drawings
gsave 330 560 translate 240 160 scale
600 400 8 [600 0 0 -400 0 400] ()" +
         photo.string() + R"() (r) file false 3 colorimage
grestore
showpage
drawings
showpage
)";
}

// Makes the documents in `folder`; those whose manual is not installed are left out.
inline std::vector<PrintDocument> MakePrintDocuments(const std::filesystem::path& folder) {
  const std::filesystem::path photo = folder / "overlay-photo.rgb", script = folder / "overlay.ps",
                              overlay = folder / "overlay.pdf";
  std::ofstream(photo, std::ios::binary) << OverlayPhoto();
  std::ofstream(script, std::ios::binary) << OverlayPostScript(photo);
  if (!RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "--permit-file-read=" + folder.string() + "/",
                   "-sDEVICE=pdfwrite", "-sOutputFile=" + overlay.string(), script.string()}))
    return {};
  std::vector<PrintDocument> documents;
  for (const DocumentSource& source : kDocumentSources) {
    std::filesystem::path manual = source.path;
    if (!std::filesystem::exists(manual)) continue;
    if (manual.extension() == ".gz") {
      const std::filesystem::path packed = folder / manual.filename();
      std::filesystem::copy_file(manual, packed, std::filesystem::copy_options::overwrite_existing);
      if (!RunProgram({"gzip", "-df", packed.string()})) continue;
      manual = folder / manual.stem();
    }
    PrintDocument document{source.name, folder / (std::string(source.name) + ".pdf"), source.pages, source.letter};
    if (!RunProgram({"qpdf", "--empty", "--pages", manual.string(), "1-" + std::to_string(source.pages), "--",
                     "--overlay", overlay.string(), "--repeat=1-2", "--", document.file.string()}))
      continue;
    documents.push_back(document);
  }
  return documents;
}

}  // namespace bench_common
