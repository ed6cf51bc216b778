// kodo5e's watermark font: the header and segments, then the characters of the watermark text.
#include "kodo5e/watermark_download.h"

#include <cstring>
#include <vector>

#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/watermark_font.h"

namespace kodo5e {
namespace {

BOOL WriteCommand(pcl::PclChannel& channel, const char* tmpl, std::initializer_list<pcl::PclValue> values) {
  char command[48];
  const int length = pcl::FormatPcl(command, sizeof command, tmpl, values);
  return length > 0 && pcl::WriteDeviceBytes(&channel, command, DWORD(length));
}

BOOL WriteBlock(pcl::PclChannel& channel, const std::vector<BYTE>& bytes) {
  return pcl::WriteDeviceBytes(&channel, bytes.data(), DWORD(bytes.size()));
}

// One character: its code, the announcement and the block.
BOOL SendCharacter(pcl::PclChannel& channel, uint32_t code, uint16_t glyphIndex, const pcl::WatermarkGlyph& glyph) {
  return WriteCommand(channel, "\x1B*c%dE", {int32_t(code)}) &&
         WriteCommand(channel, "\x1B(s%dW", {int32_t(glyph.length + 10)}) &&
         WriteBlock(channel, pcl::WatermarkCharacterBlock5e(glyphIndex, glyph));
}

std::vector<BYTE> FontImageOf(HDC dc) {
  const DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return {};
  std::vector<BYTE> bytes(size);
  if (GetFontData(dc, 0, 0, bytes.data(), size) != size) return {};
  return bytes;
}

}  // namespace

uint16_t WatermarkCharacterCode(const WCHAR* text, std::size_t position) {
  const WCHAR c = text[position];
  if (c < 256) return c;
  for (std::size_t i = 0; i < position; ++i)
    if (text[i] == c) return uint16_t(0x8000 + i);
  return uint16_t(0x8000 + position);
}

BOOL DownloadWatermarkFont5e(HDC dc, const WatermarkRecord& record, pcl::PclPdev& pdev) {
  pcl::PclChannel& channel = pdev.channel;
  const std::vector<BYTE> font = FontImageOf(dc);
  OUTLINETEXTMETRICW outline{};
  TEXTMETRICW text{};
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
  if (!WriteCommand(channel, "\x1B%%0A", {}) || !WriteCommand(channel, "\x1B*c%dD", {record.fontId}) ||
      !WriteCommand(channel, "\x1B)s%dW", {int32_t(softFont->size())}) || !WriteBlock(channel, *softFont))
    return FALSE;
  pcl::MapWatermarkCodes(*job);

  for (std::size_t i = 0; i < 31 && record.text[i] != 0; ++i) {
    const uint32_t c = record.text[i];
    const auto glyphIndex = job->GlyphOf(c);
    // A code past the map, or a glyph past the 16-bit range, fails the download.
    if (!glyphIndex || *glyphIndex > 65535) return FALSE;
    if (*glyphIndex >= job->numGlyphs || job->WasSent(c)) continue;
    if (!WriteCommand(channel, "\x1B*c%dD", {record.fontId}) || !WriteCommand(channel, "\x1B(%dX", {record.fontId}))
      return FALSE;
    if (c != 32) {
      const pcl::WatermarkGlyph glyph = pcl::FetchWatermarkGlyph(*job, *glyphIndex);
      if (glyph.length == 0) job->glyphOfCode[c] = 32;
      if (!SendCharacter(channel, WatermarkCharacterCode(record.text, i), uint16_t(*glyphIndex), glyph)) return FALSE;
      for (uint16_t component : pcl::WatermarkGlyphComponents(glyph)) {
        const pcl::WatermarkGlyph part = pcl::FetchWatermarkGlyph(*job, component);
        if (part.length == 0 || !SendCharacter(channel, 0xFFFF, component, part)) return FALSE;
      }
    }
    job->MarkSent(c);
  }
  return TRUE;
}

}  // namespace kodo5e
