/*
 * Writes the commands that surround page content: job start, sheet setup, sheet end and job end.
 * WritePclJobStart sends the PJL header and then switches to PCL, so it must run before the
 * others. WriteSheetSetup decides from the page count and the duplex mode which of the size,
 * source and media commands a page needs. Writes are chained so that the first failure stops the
 * sequence. The devmode carries state between calls: the paper source, the pending paper change
 * and the open job mark.
 */
#include "kodo5e/sheet_commands.h"

#include <cstring>
#include <initializer_list>

#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/pjl_header.h"

namespace kodo5e {

namespace {

constexpr char kUniversalExit[] = "\x1B%-12345X";

BOOL WriteText(pcl::PclChannel& channel, const char* text) { return pcl::WriteDeviceString(&channel, text); }

BOOL WriteCommand(pcl::PclChannel& channel, const char* tmpl, std::initializer_list<pcl::PclValue> values) {
  char command[64];
  const int length = pcl::FormatPcl(command, sizeof command, tmpl, values);
  return length > 0 && pcl::WriteDeviceBytes(&channel, command, DWORD(length));
}

}  // namespace

BOOL WritePclJobStart(pcl::PclChannel& channel, pcl::PclDevmode& d, const WCHAR* documentName, int32_t resolution,
                      int32_t rasterPresentation, bool announceNup, AnnouncedPaper& paper) {
  // Set before the first write, so that for booklets and reversed jobs the whole job start goes
  // out as header data.
  if (d.bookletPrint != 0 || d.reverseOrder != 0) channel.layoutOp = pcl::kLayoutHeader;
  // The order matters: PJL must come before the language switch, and the reset, ESC E, before the
  // raster and resolution settings, which it would otherwise clear. The reset is spelled as two
  // literals because E directly after \x1B would be read as another hex digit.
  return WriteText(channel, kUniversalExit) &&
         WritePclJobHeader(channel, d, documentName, resolution, announceNup, paper) &&
         WriteText(channel, "@PJL ENTER LANGUAGE=PCL\r\n") &&
         WriteText(channel,
                   "\x1B"
                   "E") &&
         WriteCommand(channel, "\x1B*l1R", {}) && WriteCommand(channel, "\x1B*t%dR", {resolution}) &&
         WriteCommand(channel, "\x1B&u%dD", {resolution}) && WriteCommand(channel, "\x1B*r%dF", {rasterPresentation});
}

BOOL WritePageSize(pcl::PclChannel& channel, const AnnouncedPaper& paper) {
  // A custom size has already been announced in PJL by PaperLines, so no size command is sent.
  if (paper.customWidthMm != 0 && paper.customLengthMm != 0) return TRUE;
  // Pairs a devmode paper code with its PCL page size, for example 9 with 26. A code that is not
  // listed sends nothing and still succeeds.
  static constexpr struct {
    int code, command;
  } kSizes[] = {{1, 2},   {4, 6},   {5, 3},    {6, 102},  {7, 1},     {8, 27},   {9, 26},  {11, 25},
                {12, 46}, {13, 45}, {14, 10},  {20, 81},  {27, 90},   {37, 80},  {43, 71}, {60, 114},
                {69, 72}, {70, 24}, {71, 118}, {74, 117}, {259, 115}, {260, 116}};
  for (const auto& size : kSizes)
    if (size.code == paper.paperCode) return WriteCommand(channel, "\x1B&l%dA", {size.command});
  return TRUE;
}

BOOL WritePaperSource(pcl::PclChannel& channel, pcl::PclDevmode& d, bool coverSheet) {
  // Recomputed on each call, so a source changed between pages takes effect: 259 gives index 2 and
  // tray command 1. A cover sheet updates this field too but prints from its own source.
  d.sourceIndex = d.pub.dmDefaultSource - 257;
  const int32_t index = coverSheet ? d.coverSourceIndex : d.sourceIndex;
  // Used for unlisted sources and for optional trays that are not marked as installed.
  int tray = 7;
  switch (index) {
    case 1:
      tray = 2;
      break;
    case 2:
      tray = 1;
      break;
    case 3:
      tray = 4;
      break;
    case 4:
      tray = d.tray3Installed == 1 ? 5 : 7;
      break;
    case 5:
      tray = d.tray4Installed == 1 ? 8 : 7;
      break;
    case 6:
      tray = d.largeTrayInstalled == 1 ? 10 : 7;
      break;
    default:
      break;
  }
  return WriteCommand(channel, "\x1B&l%dH", {tray});
}

// The number before W counts the bytes after it, including the leading d: 6 for "dPlain". Changing
// a name means changing its count.
BOOL WriteMediaType(pcl::PclChannel& channel, const pcl::PclDevmode& d) {
  switch (d.mediaType) {
    case 0:
      return WriteText(channel, "\x1B&n6WdPlain");
    case 1:
      return WriteText(channel, "\x1B&n13WdTransparency");
    case 2:
      return WriteText(channel, "\x1B&n11WdLetterhead");
    default:
      return TRUE;
  }
}

BOOL WriteOrientation(pcl::PclChannel& channel, const pcl::PclDevmode& d, int32_t sheetOrientation) {
  if (!WriteCommand(channel, "\x1B&l%dO", {sheetOrientation == 2 ? 1 : 0})) return FALSE;
  return d.pub.dmColor == 1 ? WriteText(channel, "\x1B&b1M") : TRUE;
}

BOOL WriteSheetSetup(pcl::PclChannel& channel, pcl::PclDevmode& d, const AnnouncedPaper& paper, int32_t pageCount,
                     bool& backSide) {
  const bool coverSheet = d.coverPage == 1 && pageCount == 0;
  // Simplex jobs repeat the full setup for each page. Duplex jobs send it on page 0, and
  // afterwards only when the paper changes or the cover has just been printed.
  if (d.duplexMode == 1)
    return WritePageSize(channel, paper) && WritePaperSource(channel, d, coverSheet) && WriteMediaType(channel, d);
  if (pageCount == 0) {
    if (!WritePageSize(channel, paper) || !WritePaperSource(channel, d, coverSheet) || !WriteMediaType(channel, d))
      return FALSE;
    // A one-sided cover switches duplex off here; the branch for page 1 switches it back on.
    return d.coverPage == 1 && d.coverSimplex == 1 ? WriteText(channel, "\x1B&l0S") : TRUE;
  }
  if (d.customPaper == 0 && d.paperChanged == 1 && d.pagesPerSheet == 1) {
    // New paper begins a new sheet, so this page becomes a front side. The change is marked as
    // done only after both commands were written.
    backSide = false;
    if (!WritePageSize(channel, paper) || !WritePaperSource(channel, d, false)) return FALSE;
    d.paperChanged = 0;
    return TRUE;
  }
  if (pageCount == 1 && d.coverPage == 1) {
    // The first page after the cover returns to the document's source and is forced onto the front
    // of a sheet. After a one-sided cover, duplex is restored for binding on the long edge, 1S, or
    // the short edge, 2S.
    if (!WritePaperSource(channel, d, false) || !WriteText(channel, "\x1B&a1G")) return FALSE;
    if (d.coverSimplex == 1) return WriteText(channel, pcl::BindsOnLongEdge(d, false) ? "\x1B&l1S" : "\x1B&l2S");
  }
  return TRUE;
}

BOOL WritePageMargins(pcl::PclChannel& channel) {
  return WriteText(channel, "\x1B&l1E") && WriteText(channel, "\x1B&a1L");
}

BOOL WriteSheetEnd(pcl::PclChannel& channel, const pcl::PclDevmode& d, int32_t pageCount, bool coverFormFeed) {
  const bool collated = d.pub.dmCollate == 1 || d.printerCollate == 1;
  // Collated sets were already requested as QTY in the job header, so each page is printed once
  // here.
  const int32_t k = d.pub.dmCopies > 1 && collated ? 1 : d.pub.dmCopies;
  // A cover printed in duplex mode gets a second form feed, which leaves its back empty.
  const bool coverBack =
      coverFormFeed && d.coverPage == 1 && pageCount == 1 && d.duplexMode != 1 && d.coverSimplex != 1;
  return WriteCommand(channel, coverBack ? "\x1B&l%dX\f\f" : "\x1B&l%dX\f", {k});
}

BOOL WritePclJobEnd(pcl::PclChannel& channel, const pcl::PclDevmode& d) {
  // Without a completed PJL header there is no job to close, and that counts as success.
  if (d.pjlJobOpen != 1) return TRUE;
  return WriteText(channel, kUniversalExit) && WriteText(channel, "@PJL EOJ\r\n") && WriteText(channel, kUniversalExit);
}

}  // namespace kodo5e
