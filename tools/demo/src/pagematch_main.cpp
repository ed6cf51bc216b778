// pagematch: holds a printed page against the reference rendering of the same page and says how
// many of their black pixels agree once the offset between them is found.
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/command_line.h"
#include "demo/page_match.h"

namespace {

const char kHelp[] =
    "Usage: pagematch [--cell N] [--max-shift PIXELS] [--threshold SHARE] PRINTED REFERENCE\n"
    "\n"
    "PRINTED and REFERENCE are images of one page at the same resolution (PNG, PGM ...). Both are\n"
    "seen in cells of N x N pixels (default 4), a cell black when at least half dark; REFERENCE is\n"
    "scaled to PRINTED's black extent (a page shrunk to fit), the offset of PRINTED on it is\n"
    "searched within PIXELS either way (default 400), and a black cell agrees when the other page\n"
    "has one within a cell of it.\n"
    "\n"
    "Exit status: 0 when the share of agreeing black cells reaches SHARE (default 0.9), 1 below it,\n"
    "2 wrong usage or an image that cannot be read.\n";

}  // namespace

int main(int argc, char** argv) {
  // All three are doubles because ReadNumber writes doubles. The cell and the shift are cut to
  // whole pixels for MatchPages, so "--cell 4.7" works as 4; the lower bound of 1 keeps the cell
  // from becoming a zero divisor.
  double cell = 4, maxShift = 400, threshold = 0.9;
  std::string files[2];
  int fileCount = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // Kept apart from the test for a following value, so that a trailing "--cell" falls through to
    // wrong usage.
    const bool valued = arg == "--cell" || arg == "--max-shift" || arg == "--threshold";
    if (valued && i + 1 < argc) {
      const char* value = argv[++i];
      // The last case needs no test of its own, as `valued` admits just these three names. "nan"
      // is refused as well, because it fails both range comparisons.
      const bool read = arg == "--cell"        ? demo::ReadNumber(value, 1, 64, cell)
                        : arg == "--max-shift" ? demo::ReadNumber(value, 0, 2000, maxShift)
                                               : demo::ReadNumber(value, 0, 1, threshold);
      if (!read) return demo::Usage(kHelp);
    } else if (!valued && !arg.empty() && arg[0] != '-' && fileCount < 2) {
      files[fileCount++] = arg;
    } else {
      return demo::Usage(kHelp);
    }
  }
  if (fileCount != 2) return demo::Usage(kHelp);
  // Pages up to A3 at 600 dpi, decoded 32 bits a pixel.
  QImageReader::setAllocationLimit(300);
  // At 600 dpi A3 is about 7016 x 9921 pixels, some 266 MB at four bytes each, which fits the
  // limit of 300. The limit must be set before the loads.
  QImage pages[2];
  for (int i = 0; i < 2; ++i) {
    if (!pages[i].load(QString::fromStdString(files[i]))) {
      std::fprintf(stderr, "pagematch: %s is not an image that can be read\n", files[i].c_str());
      return 2;
    }
  }
  // The order matters: the second image is the one rescaled, and the offset leads from the first
  // to the second. Offsets come in whole cells, so with cells of 4 they are multiples of 4.
  const demo::PageMatch match =
      demo::MatchPages(pages[0], pages[1], static_cast<int>(cell), static_cast<int>(maxShift));
  std::printf("drawn at %.1f%%; offset %d, %d pixels; %.1f%% of the black pixels agree (at least %.1f%% wanted)\n",
              100 * match.scale, match.dx, match.dy, 100 * match.agreement, 100 * threshold);
  // The unrounded share decides: 0.8996 prints as 90.0% yet misses 0.9 and gives 1. Two pages
  // without black agree fully and give 0.
  return match.agreement >= threshold ? 0 : 1;
}
