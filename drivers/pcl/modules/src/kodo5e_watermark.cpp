// kodo5e's watermark: the job's watermark text labelled in HP-GL/2 over or under a page, in the
// printer's own face when the face is resident on this code page, else downloaded from the
// engine's TrueType font as a soft font and labelled a character at a time.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "kodo5e/hpgl2_context.h"
#include "kodo5e/page_frame.h"
#include "kodo5e/solid_patterns.h"
#include "kodo5e/watermark_download.h"
#include "kodo5e_entries.h"
#include "pclcommon/font_metrics.h"
#include "pclcommon/format.h"
#include "pclcommon/resident_faces.h"
#include "pclcommon/truetype.h"
#include "pclcommon/watermark_font.h"
#include "pclcommon/watermark_font_dc.h"
#include "pclcommon/watermark_settings.h"
#include "platform/ascii.h"
#include "platform/text.h"

namespace kodo5e {
namespace {

using pcl::PclDevmode;
using pcl::PclPdev;

// Sizes both of LabelText's buffers: 100 wide units with the terminator, and 200 bytes for the
// narrow copy at two bytes a character.
constexpr int kMaxLabelCharacters = 99;

// Formats into a stack buffer and sends the result in one write. A length of zero or less counts
// as failure and sends nothing, so calls can be chained with && and stop at the first one that
// fails.
BOOL Write(pcl::PclChannel& channel, const char* tmpl, std::initializer_list<pcl::PclValue> values = {}) {
  char command[96];
  const int length = pcl::FormatPcl(command, sizeof command, tmpl, values);
  return length > 0 && pcl::WriteDeviceBytes(&channel, command, DWORD(length));
}

// Formats the command first, then compares it with the remembered text: an identical command is
// skipped and still counts as success. The remembered text is only read here, so keeping it
// current falls to the writer, which is given the whole memory.
BOOL WriteRemembered(pcl::PclChannel& channel, pcl::RememberedCommands& memory, char* remembered,
                     BOOL (*writer)(pcl::PclChannel&, pcl::RememberedCommands&, const char*), const char* tmpl,
                     std::initializer_list<pcl::PclValue> values = {}) {
  char command[50];
  if (pcl::FormatPcl(command, sizeof command, tmpl, values) <= 0) return FALSE;
  return std::strcmp(remembered, command) == 0 || writer(channel, memory, command);
}

// The page's printable size at 600 dpi and its origin adjustment, from the document paper.
struct WatermarkFrame {
  // originAdjust is twice the paper's marginX less 200, so a margin of 100 gives 0 and one of 150
  // gives 100.
  int32_t width = 0, height = 0, originAdjust = 0;
};
WatermarkFrame FrameOf(const PclPdev& pdev) {
  const pcl::PaperRecord& r = pdev.geometry.records[DocumentPaperRecord(pdev.devmode)];
  return {r.printableWidth, r.printableHeight, 2 * r.marginX - 200};
}

// The resident face of the watermark: its row and what its metrics add to the settings.
struct ResidentChoice {
  // Rows count from 1, which leaves 0 to mean that no resident face fits.
  int32_t row = 0;
  bool italic = false, bold = false, fixedPitch = false;
};

// Takes the first row whose name matches, whose metrics can be read and whose charset belongs to
// the ANSI code page. A name match that fails a later test just moves on to the next row, so one
// face name may stand in several rows with different charsets.
ResidentChoice FindResidentRow(const PclPdev& pdev, const std::string& face) {
  const PclDevmode& d = pdev.devmode;
  const UINT ansi = platform::GetAnsiCodePage();
  // The two tables are offset by one: row 1 is kResidentFaces[0] but fontTable[1]. The null test
  // of fontTable comes before the body first reads it.
  for (int32_t row = 1; row <= 78 && row <= pdev.fontCount && pdev.fontTable != nullptr; ++row) {
    if (face != pcl::kResidentFaces[row - 1].faceName) continue;
    const pcl::ResidentFont& font = pdev.fontTable[row];
    pcl::FontMetrics m;
    if (font.metrics == nullptr || !pcl::ReadFontMetrics(std::span(font.metrics, font.metricsSize), m)) continue;
    if (pcl::CharsetToCodePage(m.dfCharSet == 200 ? 0 : m.dfCharSet) != ansi) continue;
    ResidentChoice c;
    c.row = row;
    // A style counts when either the settings ask for it or the face already has it. A face of
    // weight 600 is therefore bold even with the setting off, and that also weighs in
    // PrintWatermark's choice of path.
    c.italic = pcl::WatermarkItalic(d) != 0 || m.dfItalic != 0;
    c.bold = d.watermarkPlacement[pcl::kWatermarkBold] != 0 || m.dfWeight >= 600;
    // In Windows font metrics a set low bit means variable pitch, so a clear bit is the fixed
    // case.
    c.fixedPitch = (m.dfPitchAndFamily & 1) == 0;
    return c;
  }
  return {};
}

bool IsSymbolFace(const std::string& face) {
  for (const char* name : {"Symbol", "Wingdings", "Coronet", "Marigold", "ZapfDingbats"})
    if (face == name) return true;
  return false;
}

// The fill type of the labels: the level's cached pattern for a grey density, else solid.
BOOL WriteWatermarkFillType(PclPdev& pdev) {
  // The pattern number must agree with the one PrintWatermark selects in PCL: a density of 100
  // gives 100 / 2 + 10 = 60 in both places.
  const int32_t v = pdev.devmode.watermarkDensity;
  if (v == 0 || v == 255)
    return WriteRemembered(pdev.channel, pdev.remembered, pdev.remembered.lastFillType, pcl::WriteFillType, "FT;");
  return WriteRemembered(pdev.channel, pdev.remembered, pdev.remembered.lastFillType, pcl::WriteFillType, "FT22,%d;",
                         {v / 2 + 10});
}

// The text as one label: each unit one byte of the ANSI code page, control characters (an ETX
// would end the label and run the rest as HP-GL/2) as spaces.
std::string LabelText(const PclDevmode& d) {
  // The zero-filled buffer and the smaller of the two sizes bound the copy. If the conversion
  // fails the label is an empty string, not an error.
  WCHAR text[kMaxLabelCharacters + 1] = {};
  pcl::CopyWideBounded(text, d.watermarkText, std::min<std::size_t>(std::size(d.watermarkText), std::size(text)));
  char narrow[2 * kMaxLabelCharacters + 2];
  if (pcl::ToNarrow(narrow, sizeof narrow, text) == nullptr) return {};
  return platform::AsciiReplaceControl(narrow, ' ');
}

// Describes and selects the font, sets up fill and terminator, then labels at the pen position
// PrintWatermark has left. The first failed write turns off the remaining ones through ok.
BOOL PrintResident(PclPdev& pdev, const ResidentChoice& c, int32_t h) {
  pcl::PclChannel& channel = pdev.channel;
  const int32_t symbolSet = pcl::SymbolSetValue(GetResidentSelectString(pdev, c.row));
  const int32_t typeface = int32_t(pcl::kResidentFaces[c.row - 1].typeface);
  const int32_t bold = c.bold ? 3 : 0, italic = c.italic ? 1 : 0;
  BOOL ok = TRUE;
  // A fixed-pitch face is chosen by pitch, and h is the divisor, so zero takes the other branch. A
  // height of 110 gives 1.0909 + 0.005 = 1.0959, which is cut to 109 hundredths and printed as
  // 1.09.
  if (c.fixedPitch && h > 0) {
    // The pitch with two decimals, the hundredths zero-filled ("1.09", never "1.9").
    const double p = 120.0 / h + 0.005;
    char pitch[24];
    ok = pcl::FormatDecimalFraction(uint32_t(p) * 100 + uint32_t((p - std::floor(p)) * 100), pitch, sizeof pitch, 2) >
             0 &&
         Write(channel, "SD1,%d,2,0,3,%s,4,%d,5,%d,6,%d,7,%d;SS;", {symbolSet, pitch, h, italic, bold, typeface});
  } else {
    ok = Write(channel, "SD1,%d,2,1,4,%d,5,%d,6,%d,7,%d;SS;", {symbolSet, h, italic, bold, typeface});
  }
  // DT makes ETX the label terminator and keeps it from printing. LB has to come last, because the
  // bytes after it are taken as text until that terminator.
  ok = ok && Write(channel, "MC1,168;") && WriteWatermarkFillType(pdev) && Write(channel, "CF2;") &&
       Write(channel, "DT%c,1;", {3}) && Write(channel, "LM0;LB");
  const std::string label = LabelText(pdev.devmode);
  // The text bypasses Write, so a percent sign in it is not read as a template and the 96-byte
  // command buffer does not limit it.
  ok = ok && pcl::WriteDeviceBytes(&channel, label.data(), DWORD(label.size())) && Write(channel, "%c;", {3});
  // LeaveHpgl2 stands before ok so that it runs even after a failed write; the other way round, &&
  // would skip it.
  return LeaveHpgl2(channel, pdev.remembered) && ok;
}

// The download and the labels of the TrueType path; false when nothing was drawn.
BOOL PrintDownloaded(PclPdev& pdev, int32_t h, int32_t cx, int32_t cy) {
  const PclDevmode& d = pdev.devmode;
  WatermarkRecord record{};
  pcl::CopyWideBounded(record.text, d.watermarkText, std::size(record.text));
  pcl::CopyFaceName(record.faceName, d.watermarkFace);
  record.size = h;
  record.bold = d.watermarkPlacement[pcl::kWatermarkBold] == 700 ? 1 : 0;
  record.italic = pcl::WatermarkItalic(d);
  record.centreX = cx;
  record.centreY = cy;
  record.fontHeight = h;
  record.grayLevel = d.watermarkDensity / 2;
  record.fontId = pcl::kWatermarkFontId;

  LOGFONTW font{};
  // A negative height asks for the character height instead of the cell height. A size of 72 at
  // 600 dpi gives -600.
  font.lfHeight = -LONG(uint16_t(uint32_t(h * pdev.resolution) / 72));
  font.lfWeight = record.bold == 1 ? 700 : 400;
  font.lfItalic = BYTE(record.italic);
  font.lfCharSet = 1;
  font.lfOutPrecision = 4;
  font.lfPitchAndFamily = 23;
  std::memcpy(font.lfFaceName, record.faceName, sizeof font.lfFaceName);
  const pcl::WatermarkFontDc dc(font);
  // The download is tried only with a ready device context, but the mode switch below is sent
  // whatever the outcome.
  const BOOL drawn = dc.Ready() && DownloadWatermarkFont5e(dc.Dc(), record, pdev);
  // Whatever the download left the printer in, both it and the context are in PCL afterwards.
  const BOOL synced = Write(pdev.channel, "\x1B%%1B\x1B%%0A");
  pdev.remembered.inHpgl2 = 0;
  return drawn && synced;
}

}  // namespace

// Sets the pattern while in PCL, then enters HP-GL/2 for position, window and direction, and last
// picks the resident or the downloaded path. A failed write ends the routine at once.
void PrintWatermark(PclPdev& pdev) {
  pcl::PclChannel& channel = pdev.channel;
  pcl::RememberedCommands& memory = pdev.remembered;
  PclDevmode& d = pdev.devmode;
  const WatermarkFrame frame = FrameOf(pdev);
  const int32_t w = frame.width, hgt = frame.height;
  // The width is also the divisor of the diagonal's slope further down.
  if (w <= 0 || hgt <= 0 || pdev.resolution <= 0) return;

  int32_t cx = w / 2, cy = hgt / 2;
  // The division comes first, so an offset moves the centre in whole steps: a width of 4850 with
  // no adjustment gives steps of 24, and an offset of 10 moves it by 240.
  if (d.watermarkPlacement[pcl::kWatermarkPosition] == 2) {
    cx += ((w + frame.originAdjust) / 200) * d.watermarkPlacement[pcl::kWatermarkOffsetX];
    cy -= ((hgt + frame.originAdjust) / 200) * d.watermarkPlacement[pcl::kWatermarkOffsetY];
  }
  // The frame is in 600 dpi units, so a centre of 2400, 3200 becomes 1200, 1600 at 300 dpi.
  if (pdev.resolution == 300) cx /= 2, cy /= 2;

  // The pen's pattern, in PCL.
  if (!LeaveHpgl2(channel, memory)) return;
  const int32_t v = d.watermarkDensity;
  if (v == 255 || v == 0) {
    // Density 255 selects solid black and 0 solid white; neither needs a pattern.
    if (!Write(channel, "\x1B*v%dT", {v == 255 ? 0 : 1})) return;
  } else {
    pdev.directGrayLevel = 1;
    // Density 100 asks for level 50. When the pattern is reported as cached, its number 60 must be
    // named before *v4T switches to the user-defined pattern.
    const int kind = SelectSolidPattern(channel, pdev.patternCache, pdev.directGrayLevel, uint32_t(v / 2),
                                        d.halftoneCell, d.densityAdjust);
    if (kind == kPatternCached && !Write(channel, "\x1B*c%dG", {v / 2 + 10})) return;
    if (!Write(channel, "\x1B*v4T")) return;
  }

  // The pen is lifted first so that the move to the centre draws nothing, and LO5 then centres the
  // label on that point.
  if (!EnterHpgl2(channel, memory) || !Write(channel, "PU;") || !Write(channel, "%s%d,%d;", {"PA", cx, cy}) ||
      !WriteRemembered(channel, memory, memory.lastInputWindow, pcl::WriteInputWindow, "IW%d,%d,%d,%d;",
                       {0, 0, w, hgt}) ||
      !Write(channel, "LO5;"))
    return;
  // The diagonal setting overrides the stored angle. A page 4800 wide and 6400 high gives 53.13
  // degrees: 53 is stored back in the devmode, while DI uses the unrounded value.
  double a = d.watermarkPlacement[pcl::kWatermarkAngle];
  if (d.watermarkPlacement[pcl::kWatermarkDiagonal] != 0) {
    a = std::atan(double(hgt) / double(w)) * 180 / 3.1415926535;
    d.watermarkPlacement[pcl::kWatermarkAngle] = int32_t(a + 0.5);
  }
  const double radians = a * 0.017453292519444445;
  // DI takes a run and a rise, here scaled by 10000 to keep four decimals as integers: 30 degrees
  // gives DI8660,5000.
  if (!Write(channel, "DI%d,%d;", {int32_t(std::cos(radians) * 10000 + 0.5), int32_t(std::sin(radians) * 10000 + 0.5)}))
    return;
  const int32_t h = int32_t(pdev.pageScale * float(d.watermarkPlacement[pcl::kWatermarkSize]));

  std::string face;
  // Stops at the terminator or at the end of the array, and keeps the low byte of each unit to
  // compare with the narrow resident names.
  for (std::size_t i = 0; i < std::size(d.watermarkFace) && d.watermarkFace[i] != 0; ++i)
    face += char(d.watermarkFace[i] & 0xFF);
  // Renamed before the search, which compares names exactly.
  if (face == "CourierPS") face = "Courier";
  if (face == "SymbolPS") face = "Symbol";
  const ResidentChoice resident = FindResidentRow(pdev, face);
  // Plain Wingdings with a matching row is labelled from the printer, but bold or italic Wingdings
  // is downloaded.
  const bool trueType = resident.row == 0 || (IsSymbolFace(pcl::kResidentFaces[resident.row - 1].faceName) &&
                                              (resident.bold || resident.italic));
  const BOOL printed = trueType ? PrintDownloaded(pdev, h, cx, cy) : PrintResident(pdev, resident, h);
  if (!printed) return;
  char registration[64];
  // Reached only when the watermark was printed; a length of zero or less sends nothing.
  const int length =
      RegistrationCommand(registration, sizeof registration, pdev.registrationX, pdev.registrationY, pdev.resolution);
  if (length > 0) pcl::WriteDeviceBytes(&channel, registration, DWORD(length));
}

}  // namespace kodo5e
