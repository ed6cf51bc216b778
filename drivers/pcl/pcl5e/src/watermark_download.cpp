// kodo5e's watermark font: the header and segments, then the characters of the watermark text.
#include "kodo5e/watermark_download.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/watermark_font.h"
#include "pclcommon/watermark_font_dc.h"
#include "pclcommon/watermark_settings.h"

namespace kodo5e {
namespace {

BOOL WriteCommand(pcl::PclChannel& channel, const char* tmpl, std::initializer_list<pcl::PclValue> values) {
  char command[48];
  const int length = pcl::FormatPcl(command, sizeof command, tmpl, values);
  // A length of zero or less from FormatPcl sends nothing and counts as failure.
  return length > 0 && pcl::WriteDeviceBytes(&channel, command, DWORD(length));
}

BOOL WriteBlock(pcl::PclChannel& channel, const std::vector<BYTE>& bytes) {
  return pcl::WriteDeviceBytes(&channel, bytes.data(), DWORD(bytes.size()));
}

// One character: its code, the announcement and the block.
BOOL SendCharacter(pcl::PclChannel& channel, uint32_t code, uint16_t glyphIndex, const pcl::WatermarkGlyph& glyph) {
  // The announced count must equal the size of the block that follows, ten bytes more than the
  // glyph data; with a wrong count the printer would read data as commands or commands as data.
  return WriteCommand(channel, "\x1B*c%dE", {int32_t(code)}) &&
         WriteCommand(channel, "\x1B(s%dW", {int32_t(glyph.length + 10)}) &&
         WriteBlock(channel, pcl::WatermarkCharacterBlock5e(glyphIndex, glyph));
}

// Which of bold and italic the printer must emulate: the font's own weight and italic bit decide.
struct Emulation {
  bool bold = false, italic = false;
};
Emulation EmulationOf(const pcl::WatermarkFontJob& job, const WatermarkRecord& record) {
  Emulation e;
  const auto os2 = pcl::FindTrueTypeTable(job.image, job.directory, pcl::TrueTypeTag("OS/2"));
  const BYTE* weight = os2 ? job.image.At(uint64_t(os2->offset) + 4, 2) : nullptr;
  const BYTE* selection = os2 ? job.image.At(uint64_t(os2->offset) + 62, 2) : nullptr;
  // The OS/2 table is big-endian: weight bytes 0x02 0xBC are 700, already bold, so nothing is
  // emulated, while 400 is. If the table is missing, the requested style is emulated.
  e.bold = record.bold != 0 && (weight == nullptr || (weight[0] << 8 | weight[1]) < 600);
  e.italic = record.italic != 0 && (selection == nullptr || (selection[1] & 1) == 0);
  return e;
}

BOOL WriteLabel(pcl::PclChannel& channel, int32_t x, int32_t y, uint16_t code) {
  if (!WriteCommand(channel, "PA%d,%d;", {x, y})) return FALSE;
  if (code < 256) {
    // The label ends at ETX: a control character is drawn as a space.
    const BYTE label[] = {'L', 'M', '0', ';', 'L', 'B', BYTE(code < 32 ? ' ' : code), 3, ';'};
    return pcl::WriteDeviceBytes(&channel, label, sizeof label);
  }
  // LM1 switches to two-byte characters, so the code goes high byte first and the terminator is a
  // 16-bit ETX, 0 then 3.
  const BYTE label[] = {'L', 'M', '1', ';', 'L', 'B', BYTE(code >> 8), BYTE(code), 0, 3, ';'};
  return pcl::WriteDeviceBytes(&channel, label, sizeof label);
}

int32_t Trunc(double v) { return int32_t(std::trunc(v)); }

// The downloaded characters labelled one by one along the angle, each stroke of a bold emulation
// drawn again beside the first.
BOOL DrawWatermarkCharacters(pcl::PclPdev& pdev, const WatermarkRecord& record, const Emulation& e, std::size_t count) {
  pcl::PclChannel& channel = pdev.channel;
  const pcl::PclDevmode& d = pdev.devmode;
  const int32_t h = record.size;
  const int32_t density = d.watermarkDensity;
  // DT without a parameter restores ETX as the label terminator, which WriteLabel relies on. SD
  // sets height and stroke weight, and FI then selects the downloaded font by its id.
  BOOL ok = WriteCommand(channel, "\x1B%%1BLO21;DT;", {}) &&
            WriteCommand(channel, "%s4,%d,6,%d;", {"SD", h, record.bold != 0 ? 3 : 0}) &&
            WriteCommand(channel, "%s%d;", {"FI", record.fontId}) && WriteCommand(channel, "SS;MC1,168;", {});
  // Density 0 or 255 prints solid. Otherwise the fill is the user pattern with id grayLevel + 10,
  // the numbering SelectSolidPattern uses, so level 5 is pattern 15; CF2 below makes the
  // characters take this fill.
  ok = ok && (density == 0 || density == 255 ? WriteCommand(channel, "FT;", {})
                                             : WriteCommand(channel, "FT22,%d;", {record.grayLevel + 10}));
  ok = ok && WriteCommand(channel, "CF2;", {}) && (!e.italic || WriteCommand(channel, "SL.36;", {}));
  if (!ok) return FALSE;

  int32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += pcl::WatermarkAdvance(d, i);
  const double scale = pdev.pageScale > 0 ? pdev.pageScale : 1.0;
  const double m = double(pdev.resolution / 72) * h / scale;
  const double theta = d.watermarkPlacement[pcl::kWatermarkAngle] * 3.142857 / 180.0;
  const double cs = std::cos(theta), sn = std::sin(theta);
  // Steps back from the centre by half the text's run and half its height, both turned by the
  // angle. At angle 0, with sum 1200 and m 600, the start is centreX - 600, centreY + 300.
  int32_t x = record.centreX - Trunc(sum * cs - m * sn) / 2;
  int32_t y = record.centreY + Trunc(sum * sn + m * cs) / 2;
  // These set how many passes the two loops below make. With h 72, t is 13 and j is 6, giving 13
  // by 11 labels for each character; without emulation both are 1 and each loop runs once.
  const int32_t t = e.bold ? Trunc((h / 12 + 0.55) * 2) : 1;
  const int32_t j = e.bold ? t / 2 : 1;
  // Cutting to thousandths lets a near-zero sine or cosine count as zero: at 90 degrees the short
  // value of pi gives a cosine of about -0.0006, so c1000 is 0.
  const int32_t c1000 = Trunc(1000 * cs), s1000 = Trunc(1000 * sn);
  for (std::size_t i = 0; i < count && ok; ++i) {
    if (i > 0) {
      // The step is the advance of the previous character, so the first one stays at the start
      // point. A positive sine makes y decrease along the text.
      const int32_t a = pcl::WatermarkAdvance(d, i - 1);
      const int32_t dx = std::abs(int32_t(int16_t(Trunc(a * cs)))), dy = std::abs(int32_t(int16_t(Trunc(a * sn))));
      x += cs > 0 ? dx : -dx;
      y += sn > 0 ? -dy : dy;
    }
    const uint16_t code = WatermarkCharacterCode(record.text, i);
    for (int32_t u = -t; u <= t - 2 && ok; u += 2) {
      for (int32_t k = -j; k <= j - 2 && ok; ++k) {
        int32_t sx = x, sy = y;
        if (c1000 != 0) {
          sx += Trunc(u * cs + 0.55);
          if (s1000 != 0) sy -= Trunc(u * sn + 0.55);
        } else if (s1000 != 0) {
          sy -= Trunc(u * sn + 0.55);
        }
        if (c1000 != 0 && s1000 != 0)
          sy -= Trunc(k * sn + 0.55);
        else if (c1000 != 0)
          sy -= k;
        else if (s1000 != 0)
          sx += k;
        ok = WriteLabel(channel, sx, sy, code);
      }
    }
  }
  // Returns to PCL mode, then names the font id and deletes that soft font, so it has to come
  // after the last label.
  return ok && WriteCommand(channel, "\x1B%%0A\x1B*c%ud%uF", {uint32_t(record.fontId), 2u});
}

}  // namespace

// The code depends on the text alone, so downloading and drawing agree without sharing a table. A
// wide character takes 0x8000 plus its first position: if positions 1 and 3 hold the same one,
// both give 0x8001.
uint16_t WatermarkCharacterCode(const WCHAR* text, std::size_t position) {
  const WCHAR c = text[position];
  if (c < 256) return c;
  for (std::size_t i = 0; i < position; ++i)
    if (text[i] == c) return uint16_t(0x8000 + i);
  return uint16_t(0x8000 + position);
}

// Sends the font header, then each distinct character, and finally draws the text, because labels
// can only use characters the printer already holds. The first failure returns FALSE and leaves
// what was already written in the output.
BOOL DownloadWatermarkFont5e(HDC dc, const WatermarkRecord& record, pcl::PclPdev& pdev) {
  pcl::PclChannel& channel = pdev.channel;
  const std::vector<BYTE> font = pcl::WatermarkFontImage(dc);
  OUTLINETEXTMETRICW outline{};
  TEXTMETRICW text{};
  // GetOutlineTextMetricsW returns 0 when the selected font has no outline metrics, so such a font
  // ends here before anything is sent.
  if (font.empty() || GetOutlineTextMetricsW(dc, sizeof outline, &outline) == 0 || !GetTextMetricsW(dc, &text))
    return FALSE;
  const pcl::TrueTypeImage image = pcl::FaceDirectoryImage(font.data(), font.size());
  auto job = pcl::StartWatermarkFontJob(image, image.base, uint16_t(record.fontId));
  if (!job) return FALSE;

  pcl::WatermarkFaceMetrics metrics;
  std::size_t faceLength = 0;
  while (faceLength < 31 && record.faceName[faceLength] != 0) ++faceLength;
  metrics.faceName = std::u16string_view(reinterpret_cast<const char16_t*>(record.faceName), faceLength);
  metrics.averageCharWidth = text.tmAveCharWidth;
  metrics.emSquare = outline.otmEMSquare;
  metrics.selectionFlags = outline.otmfsSelection;
  static_assert(sizeof(outline.otmPanoseNumber) == 10);
  std::memcpy(metrics.panose.data(), &outline.otmPanoseNumber, 10);
  const auto softFont = pcl::BuildWatermarkSoftFont(*job, metrics);
  if (!softFont) return FALSE;
  // The printer stores a font header under the last id given, so the id command has to precede it.
  if (!WriteCommand(channel, "\x1B%%0A", {}) || !WriteCommand(channel, "\x1B*c%dD", {record.fontId}) ||
      !WriteCommand(channel, "\x1B)s%dW", {int32_t(softFont->size())}) || !WriteBlock(channel, *softFont))
    return FALSE;
  pcl::MapWatermarkCodes(*job);

  for (std::size_t i = 0; i < 31 && record.text[i] != 0; ++i) {
    const uint32_t c = record.text[i];
    const auto glyphIndex = job->GlyphOf(c);
    // A code past the map, or a glyph past the 16-bit range, fails the download.
    if (!glyphIndex || *glyphIndex > 65535) return FALSE;
    // A repeated character is sent once; its later positions reuse the code of the first.
    if (*glyphIndex >= job->numGlyphs || job->WasSent(c)) continue;
    if (!WriteCommand(channel, "\x1B*c%dD", {record.fontId}) || !WriteCommand(channel, "\x1B(%dX", {record.fontId}))
      return FALSE;
    // A space is only marked as sent, with no glyph downloaded for it.
    if (c != 32) {
      const pcl::WatermarkGlyph glyph = pcl::FetchWatermarkGlyph(*job, *glyphIndex);
      if (glyph.length == 0) job->glyphOfCode[c] = 32;
      if (!SendCharacter(channel, WatermarkCharacterCode(record.text, i), uint16_t(*glyphIndex), glyph)) return FALSE;
      // A composite glyph refers to its parts by glyph index, so they are sent too, under 0xFFFF
      // because they have no character code of their own. An empty part fails the download.
      for (uint16_t component : pcl::WatermarkGlyphComponents(glyph)) {
        const pcl::WatermarkGlyph part = pcl::FetchWatermarkGlyph(*job, component);
        if (part.length == 0 || !SendCharacter(channel, 0xFFFF, component, part)) return FALSE;
      }
    }
    job->MarkSent(c);
  }
  // The limit of 31 matches the download loop, so no character is drawn that the loop did not
  // visit.
  std::size_t count = 0;
  while (count < 31 && record.text[count] != 0) ++count;
  return DrawWatermarkCharacters(pdev, record, EmulationOf(*job, record), count);
}

}  // namespace kodo5e
