// kodoxl's watermark: the face looked up among the resident faces, the text drawn in it with its
// spacings, or the TrueType font downloaded and drawn.
#include "kodoxl/xl_watermark.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kodoxl/xl_drawing_operators.h"
#include "kodoxl/xl_page.h"
#include "kodoxl/xl_stream.h"
#include "kodoxl/xl_watermark_download.h"
#include "pclcommon/font_metrics.h"
#include "pclcommon/format.h"
#include "pclcommon/resident_faces.h"
#include "pclcommon/resident_fonts.h"
#include "pclcommon/truetype.h"
#include "pclcommon/watermark_font.h"
#include "pclcommon/watermark_font_dc.h"
#include "pclcommon/watermark_settings.h"
#include "platform/text.h"

namespace kodoxl {
namespace {

// Attribute ids.
constexpr BYTE kGrayLevel = 0x09, kPageOrigin = 0x2A, kPageScale = 0x2B, kPoint = 0x4C, kCharAngle = 0xA1;
constexpr BYTE kCharScale = 0xA4, kCharShear = 0xA5, kWritingMode = 0xAD;
// Operator codes.
constexpr BYTE kSetCharAttributes = 0x56, kSetBrushSource = 0x63, kSetCharAngle = 0x64, kSetCharScale = 0x65;
constexpr BYTE kSetCharShear = 0x66, kSetClipToPage = 0x69, kSetCursorRel = 0x6C, kSetPageDefaultCTM = 0x74;
constexpr BYTE kSetPageOrigin = 0x75, kSetPageScale = 0x77;

// The run-time flags at 976 and 980: a resident face was found, the download is needed.
constexpr int kResidentFound = 2, kDownloadNeeded = 3;

constexpr float kItalicShear = 0.1583f, kBoldValue = 0.015f;

bool Italic(const pcl::PclDevmode& d) { return pcl::WatermarkItalic(d) == 1; }

// Stops at the limit as well as at a zero, so a text that fills its array needs no terminator.
std::size_t WideLength(const WCHAR* text, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// The printable page of the document paper at the job's resolution (600-dpi records halved at 300).
SIZEL PrintablePage(const pcl::PclPdev& pdev) {
  const DEVMODEW& dm = pdev.devmode.pub;
  const int index = pcl::PaperCodeIndex(dm.dmPaperSize);
  const bool landscape = dm.dmOrientation == 2;
  SIZEL size{};
  // Custom paper has a record of its own for each orientation, so its sides are used as they
  // stand. The other papers have one portrait record, whose sides are swapped for landscape.
  if (index < 0) {
    const pcl::PaperRecord& r = pdev.geometry.records[landscape ? 22 + pcl::kLandscapeRecords : 22];
    size = {r.printableWidth, r.printableHeight};
  } else {
    const pcl::PaperRecord& r = pdev.geometry.records[index];
    size = landscape ? SIZEL{r.printableHeight, r.printableWidth} : SIZEL{r.printableWidth, r.printableHeight};
  }
  if (pdev.resolution == 300) size.cx /= 2, size.cy /= 2;
  return size;
}

// A resident entry taken for the watermark, with its metrics.
struct ResidentEntry {
  const pcl::XlResidentFace* face = nullptr;
  pcl::ResidentFont* row = nullptr;
  pcl::FontMetrics metrics;
};

// Finds the first resident face with exactly this name, case included, whose font is present, has
// readable metrics and belongs to the system's ANSI code page. A failed test moves on to the next
// face instead of ending the search, so one name may be listed for several code pages.
std::optional<ResidentEntry> FindEntry(pcl::PclPdev& pdev, const std::u16string& name) {
  const UINT ansi = platform::GetAnsiCodePage();
  for (int i = 0; i < pcl::kXlResidentFaceCount; ++i) {
    const std::string_view candidate = pcl::kXlResidentFaceNames[i];
    // The lengths are compared first, which keeps std::equal from reading past the end of the
    // shorter name.
    if (candidate.size() != name.size() || !std::equal(candidate.begin(), candidate.end(), name.begin(),
                                                       [](char a, char16_t b) { return char16_t(BYTE(a)) == b; }))
      continue;
    const pcl::XlResidentFace& face = pcl::kXlResidentFaces[i];
    // Rows count from 1 up to and including fontCount.
    if (pdev.fontTable == nullptr || int32_t(face.row) < 1 || int32_t(face.row) > pdev.fontCount) continue;
    ResidentEntry entry{&face, &pdev.fontTable[face.row], {}};
    if (entry.row->metrics == nullptr ||
        !pcl::ReadFontMetrics(std::span(entry.row->metrics, entry.row->metricsSize), entry.metrics))
      continue;
    // Character set 200 is looked up as 0, so such a face passes where a face of set 0 would.
    if (pcl::CharsetToCodePage(entry.metrics.dfCharSet == 200 ? 0 : entry.metrics.dfCharSet) != ansi) continue;
    return entry;
  }
  return std::nullopt;
}

// The text's codes in the resident font: a wide character through the ANSI code page, a code
// outside the font's range its default character.
uint16_t ResidentCode(WCHAR c, const pcl::FontMetrics& m) {
  uint32_t code = c;
  if (c > 255) {
    WCHAR wide[1] = {c};
    char bytes[2] = {};
    // The 2 after the text is its size in bytes, that is one wide character. A character that
    // can't be converted keeps its value above 255 and is left to the range check below.
    const INT n = EngWideCharToMultiByte(platform::GetAnsiCodePage(), wide, 2, bytes, 2);
    if (n == 2)
      code = uint32_t(BYTE(bytes[0])) << 8 | BYTE(bytes[1]);
    else if (n == 1)
      code = BYTE(bytes[0]);
  }
  // dfDefaultChar counts from dfFirstChar: with a first character of 32 and a default of 31 the
  // code becomes 63.
  if (code < m.dfFirstChar || code > m.dfLastChar) code = uint32_t(m.dfFirstChar) + m.dfDefaultChar;
  return uint16_t(code);
}

// The attribute's value must be written just before this call.
void WriteOperator(XlStream* stream, BYTE attribute, BYTE op) {
  XlWriteAttribute(stream, attribute);
  XlWriteOperator(stream, op);
}

void PageOriginAt(XlStream* stream, LONG x, LONG y) {
  // Setting the page origin is relative to the current one, so the default is restored first;
  // otherwise successive origins would add up. This drops the page scale too, which is why
  // CentredFrame writes it afterwards.
  XlWriteOperator(stream, kSetPageDefaultCTM);
  XlWriteSInt16XY(stream, int16_t(x), int16_t(y));
  WriteOperator(stream, kPageOrigin, kSetPageOrigin);
}

// The page origin at the centre of the origin box, the shear reset and the page's scale.
void CentredFrame(XlStream* stream, const pcl::PclPdev& pdev, XlPageState& state) {
  const RECTL& box = pdev.xlFrame.originBox;
  // Half the width is added to the left side, so a box from 50 to 4850 has its centre at 2450.
  PageOriginAt(stream, box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2);
  if (state.shearState != 0) {
    state.shearState = 0;
    XlWriteSInt16XY(stream, 0, 0);
    WriteOperator(stream, kCharShear, kSetCharShear);
  }
  XlWriteReal32XY(stream, pdev.xlFrame.pageScaleX, pdev.xlFrame.pageScaleY);
  WriteOperator(stream, kPageScale, kSetPageScale);
}

// The state holds on or off, not the value, so a change between two nonzero values would not be
// sent.
void BoldValue(XlStream* stream, XlPageState& state, float b) {
  if (state.boldState == BYTE(b != 0)) return;
  state.boldState = BYTE(b != 0);
  XlSetCharBoldValue(stream, b);
}

// The angle, the raster operation, the grey brush, the attributes and the scale of the text.
void TextAttributes(XlStream* stream, XlPageState& state, int32_t a, BYTE grey) {
  // An angle of -1 is sent every time and recorded as -500. Text runs keep their angles within 359
  // either way, so none can match that value, and ResetXlCharAngle sees it as an angle to reset.
  if (a == -1 || a != state.charAngle) {
    state.charAngle = a == -1 ? -500 : a;
    XlWriteSInt16(stream, int16_t(a));
    WriteOperator(stream, kCharAngle, kSetCharAngle);
  }
  if (state.rop3 != 168) {
    state.rop3 = 168;
    XlSetROP(stream, 168);
  }
  XlSetColorSpaceGray(stream);
  if (state.brushGrey != grey) {
    state.brushGrey = grey;
    XlWriteUByte(stream, grey);
    WriteOperator(stream, kGrayLevel, kSetBrushSource);
  }
}

// Undoes the writing mode and character scale that an earlier text run may have left on, as the
// watermark is set horizontally at its natural width.
void AttributeAndScaleReset(XlStream* stream, XlPageState& state) {
  if (state.attributeState != 0) {
    state.attributeState = 0;
    XlWriteUByte(stream, 0);
    WriteOperator(stream, kWritingMode, kSetCharAttributes);
  }
  if (state.charScaleX != 1.0f || state.charScaleY != 1.0f) {
    state.charScaleX = state.charScaleY = 1.0f;
    XlWriteReal32XY(stream, 1.0f, 1.0f);
    WriteOperator(stream, kCharScale, kSetCharScale);
  }
}

// The text's start relative to the page centre: centred on it, or moved by the offsets.
POINTL StartPoint(const pcl::PclPdev& pdev, float cs, float sn, int32_t sum, float sizeDots) {
  const pcl::PclDevmode& d = pdev.devmode;
  // e and f are the height and width the turned text spans, from its length and its size. Level
  // text 1000 long and 200 high gives e = 200 and f = 1000, so the centred start is (-500, 100).
  const int16_t e = int16_t(int32_t(float(sum) * sn + cs * sizeDots));
  const int16_t f = int16_t(int32_t(float(sum) * cs - sn * sizeDots));
  if (d.watermarkPlacement[pcl::kWatermarkPosition] == 1) return {-(f / 2), e / 2};
  // The page size in dots, from millimetres.
  const double pw = std::trunc(double(pdev.pageSizeMm.cx) / 25.4 * pdev.resolution);
  const double ph = std::trunc(double(pdev.pageSizeMm.cy) / 25.4 * pdev.resolution);
  // The offsets are percentages of half the page: with a width of 5100 dots, an offset of 50 moves
  // the text 1275 to the right. The vertical one is subtracted because y grows downwards, so a
  // positive value moves it up.
  return {int16_t(pw / 200 * d.watermarkPlacement[pcl::kWatermarkOffsetX]) - f / 2,
          e / 2 - int16_t(ph / 200 * d.watermarkPlacement[pcl::kWatermarkOffsetY])};
}

void PrintResident(XlStream* stream, pcl::PclPdev& pdev, const ResidentEntry& entry, int32_t a, float cs, float sn,
                   BYTE grey, float sizeDots, const std::vector<uint16_t>& codes, const std::vector<int16_t>& xs,
                   const std::vector<int16_t>& ys, int32_t sum) {
  pcl::PclDevmode& d = pdev.devmode;
  XlPageState& state = XlPageStateOf(d);
  CentredFrame(stream, pdev, state);
  // Boldness is simulated only if the face isn't heavy already, and the shear below only if it
  // isn't italic by itself.
  BoldValue(stream, state,
            d.watermarkPlacement[pcl::kWatermarkBold] != 0 && entry.metrics.dfWeight < 600 ? kBoldValue : 0.0f);
  const float s = Italic(d) && entry.metrics.dfItalic == 0 ? kItalicShear : 0.0f;
  if (state.shearState != BYTE(s != 0)) {
    state.shearState = BYTE(s != 0);
    XlSetCharShear(stream, s, 0.0f);
  }
  TextAttributes(stream, state, a, grey);
  // Only the selection up to and including its first "T" is read for the symbol set, and never
  // more than 20 characters of it.
  const std::size_t t = entry.metrics.selection.find('T');
  const std::string_view selection = entry.metrics.selection.substr(0, t == std::string_view::npos ? 20 : t + 1);
  const int32_t symbolSet = pcl::SymbolSetValue(selection.substr(0, 20));
  const auto* name = reinterpret_cast<const BYTE*>(entry.face->xlName);
  if (XlFontChanged(state, name, 16, sizeDots, symbolSet)) XlSetFont(stream, name, 16, sizeDots, uint16_t(symbolSet));
  AttributeAndScaleReset(stream, state);
  // The start is a displacement, not a position on the page, which is why it goes out with the
  // relative cursor operator.
  const POINTL start = StartPoint(pdev, cs, sn, sum, sizeDots);
  XlWriteSInt16XY(stream, int16_t(start.x), int16_t(start.y));
  WriteOperator(stream, kPoint, kSetCursorRel);
  const auto n = uint16_t(codes.size());
  // Each character has its own x and y step, so the text follows the angle; all three arrays have
  // the same length.
  XlText(stream, codes.data(), n, xs.data(), n, ys.data(), n);
  // Moves the origin back from the centre to the corner of the box for the page's own content.
  PageOriginAt(stream, pdev.xlFrame.originBox.left, pdev.xlFrame.originBox.top);
}

void PrintDownloaded(XlStream* stream, pcl::PclPdev& pdev, SIZEL page, int32_t a, BYTE grey, const WCHAR* faceName,
                     const WCHAR* text) {
  pcl::PclDevmode& d = pdev.devmode;
  XlPageState& state = XlPageStateOf(d);
  WatermarkRecord record{};
  pcl::CopyWideBounded(record.text, text, std::size(record.text));
  pcl::CopyWideBounded(record.faceName, faceName, std::size(record.faceName));
  // Points to dots: 48 points at 600 dpi are 400.
  record.heightDots = d.watermarkPlacement[pcl::kWatermarkSize] * pdev.resolution / 72;
  record.bold = d.watermarkPlacement[pcl::kWatermarkBold] > 400 ? 1 : 0;
  record.italic = Italic(d) ? 1 : 0;
  record.centreX = page.cx / 2;
  record.centreY = page.cy / 2;
  record.angle = float(a);
  record.sizePoints = d.watermarkPlacement[pcl::kWatermarkSize];
  record.fontId = pcl::kWatermarkFontId;
  record.pageHeight = page.cy;
  record.pageWidth = page.cx;
  record.resolution = pdev.resolution;
  record.charSet = 1;
  record.pitchAndFamily = 0;

  LOGFONTW font{};
  font.lfHeight = record.heightDots;
  font.lfWeight = 400;
  font.lfCharSet = record.charSet;
  font.lfPitchAndFamily = record.pitchAndFamily;
  pcl::CopyFaceName(font.lfFaceName, record.faceName);
  const pcl::WatermarkFontDc dc(font);
  // Tested before anything is written here, so without a font context the stream and the page
  // state stay as they were.
  if (!dc.Ready()) return;
  CentredFrame(stream, pdev, state);
  if (d.reserved968[kResidentFound] != 1) {
    BoldValue(stream, state, d.watermarkPlacement[pcl::kWatermarkBold] != 0 ? kBoldValue : 0.0f);
    // CentredFrame has just left this state at 0, so the shear is sent each time this branch runs.
    // The 1 makes the next text that wants no shear reset it.
    if (state.shearState != 1) {
      XlSetCharShear(stream, Italic(d) ? kItalicShear : 0.0f, 0.0f);
      state.shearState = 1;
    }
  }
  TextAttributes(stream, state, a, grey);
  AttributeAndScaleReset(stream, state);
  if (DownloadWatermarkFontXl(pdev, record, dc.Dc()))
    PageOriginAt(stream, pdev.xlFrame.originBox.left, pdev.xlFrame.originBox.top);
}

}  // namespace

// Works out the angle, looks for a resident face, measures the text if there is one, and hands
// over to the resident or the download path. An empty face or text, or a page without a printable
// area, writes nothing.
void PrintXlWatermark(pcl::PclPdev& pdev, int32_t angle, BYTE greyLevel, const WCHAR* faceName, float sizeDots,
                      const WCHAR* text) {
  XlStream* stream = pdev.xlStream;
  if (stream == nullptr || faceName == nullptr || text == nullptr || faceName[0] == 0 || text[0] == 0) return;
  pcl::PclDevmode& d = pdev.devmode;
  XlPageState& state = XlPageStateOf(d);
  const std::size_t n = WideLength(text, std::size(d.watermarkText));
  const SIZEL page = PrintablePage(pdev);
  if (page.cx <= 0 || page.cy <= 0) return;

  int32_t a = angle;
  // The diagonal setting replaces the given angle with that of the page's own diagonal, rounded to
  // a degree: a page of 4800 by 6400 gives 53.
  if (d.watermarkPlacement[pcl::kWatermarkDiagonal] != 0)
    a = int32_t(std::atan(float(page.cy) / float(page.cx)) * 180 / 3.1415926535 + 0.5);
  const double r = a * 3.142857 / 180;
  const float cs = float(std::cos(r)), sn = float(std::sin(r));

  // The clip is about to be changed without going through the tracked state, so it is recorded as
  // unknown and the next clip is written anew.
  XlClipChanged(state, kXlClipUnknown, nullptr, 0);
  XlWriteOperator(stream, kSetClipToPage);
  XlSetCursor(stream, int16_t(page.cx / 2), int16_t(page.cy / 2));

  // The face with the settings' style words, then the plain face.
  const std::u16string face(reinterpret_cast<const char16_t*>(faceName), WideLength(faceName, 80));
  // With both styles on, "Arial" is searched as "Arial Bold Italic" first. If that isn't resident,
  // the plain face is taken and PrintResident simulates the styles.
  std::u16string styled = face;
  if (d.watermarkPlacement[pcl::kWatermarkBold] > 400) styled += u" Bold";
  if (Italic(d)) styled += u" Italic";
  std::optional<ResidentEntry> entry = FindEntry(pdev, styled);
  if (!entry) entry = FindEntry(pdev, face);
  if (entry)
    d.reserved968[kResidentFound] = 1;
  else
    d.reserved968[kDownloadNeeded] = 1;

  std::vector<uint16_t> codes(n);
  std::vector<int16_t> xs(n), ys(n);
  int32_t sum = 0;
  if (entry) {
    // Has to run before the loop, which reads the widths it rebuilds.
    pcl::RebuildResidentWidths(*entry->row, entry->metrics);
    const int32_t em = entry->metrics.etm.etmMasterUnits;
    for (std::size_t i = 0; i < n; ++i) {
      codes[i] = ResidentCode(text[i], entry->metrics);
      // The width table is indexed by the low byte, so a double-byte code uses the entry of its
      // trail byte.
      const int32_t width = entry->row->widths[codes[i] & 0xFF];
      // Font units to dots: size 48 at 600 dpi, a width of 500 and an em of 1000 give 48 * 600 *
      // 500 / 1000 / 72 = 200. An em of 0 gives no advance instead of a division by zero.
      const auto advance =
          int16_t(em > 0 ? d.watermarkPlacement[pcl::kWatermarkSize] * pdev.resolution * width / em / 72 : 0);
      xs[i] = int16_t(int32_t(float(advance) * cs));
      // Negated since y grows downwards while the angle turns the text upwards: an advance of 200
      // at 45 degrees gives steps of 141 and -141.
      ys[i] = int16_t(-int32_t(float(advance) * sn));
      // Adds the advance before it is turned, as StartPoint applies the angle to the whole length
      // itself.
      sum += advance;
    }
  }
  // The flag is tested before the entry, so once it is set in the devmode the download is used
  // even if this call found a resident face.
  if (d.reserved968[kDownloadNeeded] == 1)
    PrintDownloaded(stream, pdev, page, a, greyLevel, faceName, text);
  else if (entry && n > 0)
    PrintResident(stream, pdev, *entry, a, cs, sn, greyLevel, sizeDots, codes, xs, ys, sum);
}

// The two ends are fixed, 255 giving 0 and 0 giving 255. Between them odd values drop to the even
// one below, so 101 gives 100, and values outside the range are clamped.
BYTE XlWatermarkGrey(int32_t density) {
  if (density == 255) return 0;
  if (density == 0) return 255;
  return BYTE(std::clamp(density / 2 * 2, 0, 255));
}

void WriteXlPageWatermark(pcl::PclPdev& pdev) {
  pcl::PclDevmode& d = pdev.devmode;
  XlStream* stream = pdev.xlStream;
  // The first-page test relies on pageCount already being 1 while the first page is written.
  if (stream == nullptr || d.watermarkOn == 0 || (d.watermarkFirstPageOnly != 0 && pdev.pageCount != 1)) return;
  XlPageState& state = XlPageStateOf(d);
  const BYTE rop = d.watermarkBackground != 0 ? 168 : 252;
  // Sent only on a change and recorded, so that the text output after it knows which operation is
  // in force.
  if (state.rop3 != rop) {
    XlSetROP(stream, rop);
    state.rop3 = rop;
  }
  // The size is passed in dots, without rounding: 48 points at 600 dpi are 400.
  PrintXlWatermark(pdev, int16_t(d.watermarkPlacement[pcl::kWatermarkAngle]), XlWatermarkGrey(d.watermarkDensity),
                   d.watermarkFace, float(d.watermarkPlacement[pcl::kWatermarkSize]) * float(pdev.resolution) / 72.0f,
                   d.watermarkText);
}

}  // namespace kodoxl
