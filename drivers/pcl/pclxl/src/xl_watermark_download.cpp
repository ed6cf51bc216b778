// kodoxl's watermark font: header blocks, characters, the text and the font's removal.
#include "kodoxl/xl_watermark_download.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "kodoxl/xl_stream.h"
#include "pclcommon/watermark_font.h"
#include "pclcommon/watermark_font_dc.h"
#include "pclcommon/watermark_settings.h"

namespace kodoxl {
namespace {

// Draws the watermark with a font of its own that lives for a single call: the face is read from
// the device context, its header and needed characters are downloaded, the text is placed, and the
// font is removed by the same name. The job object links these steps, mapping codes to glyphs and
// remembering which codes were sent. Nothing reaches the stream until the font data, job and
// header have all been obtained.
constexpr BYTE kFontName = 0xA8, kPoint = 0x4C;
constexpr BYTE kEndFontHeader = 0x51, kBeginChar = 0x52, kEndChar = 0x54, kRemoveFont = 0x55, kSetCursorRel = 0x6C;

void WriteName(XlStream* stream, const std::vector<BYTE>& name, BYTE op) {
  XlWriteUByteArray(stream, name.data(), uint16_t(name.size()));
  XlWriteAttribute(stream, kFontName);
  XlWriteOperator(stream, op);
}

// The code names the character in the stream, while the glyph index goes inside the block; the two
// differ for text and are equal for components.
void ReadCharBlock(XlStream* stream, uint16_t code, uint16_t glyphIndex, const pcl::WatermarkGlyph& glyph) {
  const auto block = pcl::WatermarkCharacterBlockXl(glyphIndex, glyph);
  XlReadChar(stream, code, uint32_t(block.size()));
  XlWriteEmbeddedData(stream, block.data(), uint32_t(block.size()));
}

// The text from its start point, with each character's spacing along the angle.
void WriteText(XlStream* stream, const pcl::PclPdev& pdev, const WatermarkRecord& record, std::size_t count) {
  const pcl::PclDevmode& d = pdev.devmode;
  const double theta = double(record.angle) * 3.14159265 / 180.0;
  std::vector<uint16_t> codes(count);
  std::vector<int16_t> xs(count), ys(count);
  int16_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t a = pcl::WatermarkAdvance(d, i);
    codes[i] = record.text[i];
    // The cast cuts toward zero: an advance of 100 at 45 degrees gives 70 across and -70 down, so
    // positive angles climb.
    xs[i] = int16_t(int32_t(a * std::cos(theta)));
    ys[i] = int16_t(-int32_t(a * std::sin(theta)));
    sum = int16_t(sum + int16_t(a));
  }
  const double s = record.heightDots;
  // The rotated box's height (e) and width (f), halved to centre the text on the cursor. At angle
  // 0, a length of 600 and height of 100 give x = -300 and y = 50.
  const int16_t e = int16_t(int32_t(s * std::cos(theta) + sum * std::sin(theta)));
  const int16_t f = int16_t(int32_t(sum * std::cos(theta) - s * std::sin(theta)));
  int16_t x = int16_t(-(f / 2)), y = int16_t(e / 2);
  // Offsets count in two-hundredths of the page: on a page 4800 dots wide, 50 moves the start 1200
  // dots. A positive Y offset moves it up.
  if (d.watermarkPlacement[pcl::kWatermarkPosition] != 1) {
    const double pw = std::trunc(double(pdev.pageSizeMm.cx) / 25.4 * pdev.resolution);
    const double ph = std::trunc(double(pdev.pageSizeMm.cy) / 25.4 * pdev.resolution);
    x = int16_t(int32_t(pw / 200 * d.watermarkPlacement[pcl::kWatermarkOffsetX]) - f / 2);
    y = int16_t(e / 2 - int32_t(ph / 200 * d.watermarkPlacement[pcl::kWatermarkOffsetY]));
  }
  // The move is relative, so the cursor's position on entry is the anchor.
  XlWriteSInt16XY(stream, x, y);
  XlWriteAttribute(stream, kPoint);
  XlWriteOperator(stream, kSetCursorRel);
  XlText(stream, codes.data(), uint16_t(count), xs.data(), uint16_t(count), ys.data(), uint16_t(count));
}

}  // namespace

BOOL DownloadWatermarkFontXl(pcl::PclPdev& pdev, const WatermarkRecord& record, HDC dc) {
  XlStream* stream = pdev.xlStream;
  if (stream == nullptr) return FALSE;
  const std::vector<BYTE> font = pcl::WatermarkFontImage(dc);
  if (font.empty()) return FALSE;
  const pcl::TrueTypeImage image = pcl::FaceDirectoryImage(font.data(), font.size());
  auto job = pcl::StartWatermarkFontJob(image, image.base, uint16_t(record.fontId));
  if (!job || job->numGlyphs == 0) return FALSE;
  const auto header = pcl::BuildXlWatermarkFontHeader(*job);
  if (!header) return FALSE;

  // The bound of 100 also ends a name that has no terminating zero.
  std::size_t faceLength = 0;
  while (faceLength < 100 && record.faceName[faceLength] != 0) ++faceLength;
  const auto name = pcl::XlWatermarkFontName(
      std::u16string_view(reinterpret_cast<const char16_t*>(record.faceName), faceLength), uint16_t(record.fontId));
  XlBeginFontHeader(stream, name.data(), uint16_t(name.size()));
  for (const auto& block : *header) {
    XlReadFontHeader(stream, uint16_t(block.size()));
    XlWriteEmbeddedData(stream, block.data(), uint32_t(block.size()));
  }
  XlWriteOperator(stream, kEndFontHeader);
  if (!pcl::MapWatermarkCodes(*job)) return FALSE;
  XlSetFont(stream, name.data(), uint16_t(name.size()), float(record.heightDots), 1);

  std::size_t count = 0;
  bool open = false;
  // Repeats and spaces still count, because count becomes the text length in WriteText.
  for (; count < 30 && record.text[count] != 0; ++count) {
    const uint32_t c = record.text[count];
    if (job->WasSent(c)) continue;
    const auto glyphIndex = job->GlyphOf(c);
    // A code past the map, or a glyph past the 16-bit range, fails the download.
    if (!glyphIndex || *glyphIndex > 65535) {
      if (open) XlWriteOperator(stream, kEndChar);
      return FALSE;
    }
    // A space gets no character block, and text made of spaces alone opens no character sequence.
    if (c != 32) {
      if (!open) WriteName(stream, name, kBeginChar), open = true;
      const pcl::WatermarkGlyph glyph = pcl::FetchWatermarkGlyph(*job, *glyphIndex);
      if (glyph.length == 0) job->glyphOfCode[c] = 32;
      ReadCharBlock(stream, uint16_t(c), uint16_t(*glyphIndex), glyph);
      // A composite outline refers to its parts by glyph index, so each part is sent with that
      // index as its code too.
      for (uint16_t component : pcl::WatermarkGlyphComponents(glyph)) {
        const pcl::WatermarkGlyph part = pcl::FetchWatermarkGlyph(*job, component);
        if (part.length != 0) ReadCharBlock(stream, component, component, part);
      }
    }
    job->MarkSent(c);
  }
  if (open) XlWriteOperator(stream, kEndChar);
  // The text needs the character sequence closed and the font still present, hence its place
  // between EndChar and the removal.
  WriteText(stream, pdev, record, count);
  WriteName(stream, name, kRemoveFont);
  return TRUE;
}

}  // namespace kodoxl
