/*
 * Writes the PJL part of a job: the opening, the finishing and security groups, then one block of
 * settings assembled as a single string. The first failed write ends the function with FALSE.
 * PaperLines chooses between a named and a custom paper and also reports that choice through
 * `paper`, which the page size command later relies on. The devmode is marked as having an open
 * job only after the last write succeeded.
 */
#include "kodo5e/job_header.h"

#include <string>

#include "pclcommon/pjl_header.h"

namespace kodo5e {

namespace {

constexpr const char* kCrLf = "\r\n";

// Tenths of a millimetre in decipoints, rounded.
long Decipoints(int32_t tenthsMm) { return long(double(tenthsMm) * 720 / 254 + 0.5); }

// The paper lines; `paper` is what they announce.
std::string PaperLines(const pcl::PclDevmode& d, AnnouncedPaper& paper) {
  // Booklet printing overrides custom paper: it uses the booklet's own paper code and ignores the
  // sizes in the devmode.
  const bool booklet = d.bookletPrint != 0;
  int code = 0;
  bool custom = false;
  int32_t length = 0, width = 0;
  if (d.customPaper == 0 || booklet) {
    code = booklet ? d.bookletPaperCode : d.pub.dmPaperSize;
    if (!booklet && d.pub.dmPaperWidth != 0 && d.pub.dmPaperLength != 0) {
      custom = true;
      // Length and width trade places for landscape, so the announced length is the devmode's
      // paper width in that case.
      const bool portrait = d.pub.dmOrientation == 1;
      length = portrait ? d.pub.dmPaperLength : d.pub.dmPaperWidth;
      width = portrait ? d.pub.dmPaperWidth : d.pub.dmPaperLength;
    }
  } else if (uint32_t(d.outputPaperIndex) < uint32_t(d.standardPaperCount) + 1) {
    // The index runs from 0 up to and including standardPaperCount here; a negative one becomes
    // huge as unsigned and falls through to the custom sizes.
    code = d.outputPaperCode;
  } else if (d.customWidth != 0 && d.customLength != 0) {
    custom = true;
    length = d.customLength;
    width = d.customWidth;
  }
  // Whole millimetres, rounded down, and zero for named papers. A width of 2159 tenths is reported
  // as 215 while the PJL line gets 2159 * 720 / 254 = 6120 decipoints. WritePageSize treats two
  // nonzero sizes as a custom sheet.
  paper.paperCode = int16_t(code);
  paper.customWidthMm = custom ? width / 10 : 0;
  paper.customLengthMm = custom ? length / 10 : 0;
  if (!custom) return std::string("@PJL SET PAPER = ") + pcl::PjlPaperName(code) + kCrLf;
  return std::string("@PJL SET PAPER = CUSTOM\r\n") + "@PJL SET PAPERLENGTH = " + std::to_string(Decipoints(length)) +
         kCrLf + "@PJL SET PAPERWIDTH = " + std::to_string(Decipoints(width)) + kCrLf;
}

}  // namespace

BOOL WritePclJobHeader(pcl::PclChannel& channel, pcl::PclDevmode& d, const WCHAR* documentName, int32_t resolution,
                       bool announceNup, AnnouncedPaper& paper) {
  const pcl::PjlSink sink = pcl::ChannelSink(channel);

  if (!sink.Write(pcl::PjlJobOpening(d, documentName))) return FALSE;

  if (!pcl::WriteBindingAndGutters(sink, d) || !pcl::WriteFinishing(sink, d) || !pcl::WritePunchHoles(sink, d) ||
      !pcl::WriteStaplePosition(sink, d) || !pcl::WriteSecurityAndUser(sink, d))
    return FALSE;

  std::string settings = pcl::PjlEconomodeAndOutbin(d);
  settings += PaperLines(d, paper);
  settings += std::string("@PJL SET RESOLUTION = ") + (resolution == 300 ? "300" : "600") + kCrLf;
  settings += std::string("@PJL SET INTRAY =") + pcl::PjlTrayName(d.sourceIndex) + kCrLf;
  // Counts outside 1 to 999 are sent as one copy.
  const int copies = d.pub.dmCopies >= 1 && d.pub.dmCopies <= 999 ? d.pub.dmCopies : 1;
  // Two or more collated copies are requested as QTY, whole sets; otherwise COPIES repeats each
  // page. WriteSheetEnd applies the same collation test and then asks for one copy per page, so
  // that sets are not multiplied twice; change both together.
  const bool collated = d.pub.dmCollate == 1 || d.printerCollate == 1;
  settings +=
      std::string(copies >= 2 && collated ? "@PJL SET QTY = " : "@PJL SET COPIES = ") + std::to_string(copies) + kCrLf;
  settings += std::string("@PJL SET MEDIATYPE = ") +
              (d.mediaType == 1   ? "TRANSPARENCY"
               : d.mediaType == 2 ? "SPECIAL"
                                  : "PLAIN") +
              kCrLf;
  // Shift and criss-cross exclude each other, so whichever branch runs also switches the other one
  // off.
  if (d.staple == 1)
    settings += std::string("@PJL SET SHIFT = ") + (d.jobOffset != 0 ? "ON" : "OFF") + kCrLf +
                "@PJL SET CRISSCROSS = OFF" + kCrLf;
  else
    settings += std::string("@PJL SET CRISSCROSS = ") + (d.crissCross == 1 ? "ON" : "OFF") + kCrLf +
                "@PJL SET SHIFT = OFF" + kCrLf;
  if (d.slowSpeedSet != 0)
    settings += std::string("@PJL SET SLOWSPEED = ") + (d.slowSpeedOn == 1 ? "ON" : "OFF") + kCrLf;
  if (announceNup) settings += "@PJL SET DRIVERNUP = " + std::to_string(d.pagesPerSheet) + kCrLf;
  if (!sink.Write(settings)) return FALSE;

  // WritePclJobEnd sends its end of job only when this is 1, so it must stay behind the last
  // write.
  d.pjlJobOpen = 1;
  return TRUE;
}

}  // namespace kodo5e
