// kodoxl's text output on the device context.
#include "kodoxl/xl_text_out.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "kodoxl/xl_brush.h"
#include "kodoxl/xl_drawing.h"
#include "kodoxl/xl_font_download.h"
#include "kodoxl/xl_path.h"
#include "kodoxl/xl_resident_fonts.h"
#include "kodoxl/xl_soft_font.h"
#include "kodoxl/xl_text.h"
#include "pclcommon/engine_walks.h"
#include "pclcommon/font_metrics.h"
#include "pclcommon/text_substitution.h"
#include "pclcommon/truetype.h"

namespace kodoxl {
namespace {

constexpr BYTE kSetBrushSource = 0x63, kGrayLevel = 0x09;
constexpr HGLYPH kNoGlyph = 0xFFFF;

enum class Way { device, softFont };

// True when the page is not printed one to one: several pages on a sheet, a scale other than 100,
// or custom paper with a fit mode.
bool PageScaled(const pcl::PclDevmode& d) {
  return d.pagesPerSheet != 1 || d.scalePercent != 100 || (d.customPaper != 0 && d.fitMode != 0);
}

// The face name as single-byte text, at most 80 bytes.
std::string FaceName(const IFIMETRICS* metrics) {
  // dpwszFaceName is a byte offset from the start of the metrics, hence the step through a byte
  // pointer.
  const auto* wide = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) + metrics->dpwszFaceName);
  std::string name;
  for (std::size_t i = 0; wide[i] != 0 && name.size() < 80; ++i) name.push_back(char(wide[i]));
  return name;
}

// The defaults are an unscaled upright font of unknown height; TransformOf returns them when the
// engine gives no transform.
struct FontTransform {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1;
  int32_t emHeight = -1;
};

FontTransform TransformOf(FONTOBJ* font, const IFIMETRICS* metrics, int32_t resolution) {
  FontTransform t;
  XFORMOBJ* transform = FONTOBJ_pxoGetXform(font);
  XFORML m{};
  if (transform == nullptr || metrics == nullptr || XFORMOBJ_iGetXform(transform, &m) == DDI_ERROR) return t;
  t.eM11 = m.eM11;
  t.eM12 = m.eM12;
  t.eM21 = m.eM21;
  t.eM22 = m.eM22;
  const double units = metrics->fwdUnitsPerEm;
  // The length of the em's vertical vector in 1/16 dot, which holds for rotated text too. With
  // 2048 units and an eM22 of 0.048828125 the em is 100 dots, so this is 1600.
  const auto length = int64_t(std::lround(std::hypot(m.eM21 * units, m.eM22 * units) * 16));
  // Changes 1/16 dot to 1/256 point, the unit XlCharSize expects: 1600 * 16 * 72 / 600 = 3072,
  // which is 12 points. The product is formed in 64 bits so that large fonts don't overflow.
  t.emHeight = resolution > 0 ? int32_t(length * 16 * 72 / resolution) : -1;
  return t;
}

int32_t Angle(const FontTransform& t) {
  int32_t angle = pcl::FontRotationAngle(t.eM11, t.eM12);
  return angle % 360;
}

// A character of a Western resident font: characters 0x100 to 0x20FF through code page 1252,
// any other its low byte.
uint16_t WesternCode(WCHAR c) {
  static constexpr struct {
    WCHAR wide;
    BYTE code;
  } k1252[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
               {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
               {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
               {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
               {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  if (c >= 0x100 && c <= 0x20FF)
    for (const auto& entry : k1252)
      if (entry.wide == c) return entry.code;
  // A character in the range but without an entry also ends here, so 0x0141 becomes 0x41.
  return BYTE(c);
}

// A character of a Japanese resident font: its code page 932 form, a double byte as lead byte ×
// 256 + trail byte; "?" for a character with no form there.
uint16_t JapaneseCode(WCHAR c) {
  const std::string bytes = pcl::ToCp932(&c, 1);
  // The lead byte goes high: bytes 0x82 and 0xA0 make 0x82A0.
  if (bytes.size() == 2) return uint16_t(BYTE(bytes[0]) << 8 | BYTE(bytes[1]));
  return bytes.size() == 1 ? BYTE(bytes[0]) : BYTE('?');
}

// Holds the state of a single text call. Draw fixes the clip, the face and the transform, then
// selects either a resident font or a downloaded one; OutputGlyphRun reads row_, japanese_ and
// slot_ to encode the characters to match, so the selection has to come first.
class TextOut {
 public:
  TextOut(pcl::PclPdev& pdev, FONTOBJ* font)
      : pdev_(pdev), stream_(pdev.xlStream), state_(XlPageStateOf(pdev.devmode)), font_(font) {}

  BOOL Draw(STROBJ* text, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush) {
    const pcl::PclDevmode& d = pdev_.devmode;
    const pcl::GlyphRun run = pcl::ReadGlyphRun(text);
    std::vector<uint32_t> handles;
    for (const GLYPHPOS& glyph : run.glyphs) handles.push_back(uint32_t(glyph.hg));
    // Resident substitution is ruled out by a nonzero noDeviceFonts, or when GlyphHandlesAreCodes
    // holds for the whole run against its text. An empty run or a missing text doesn't rule it out
    // by itself.
    bool noSubstitution =
        d.noDeviceFonts != 0 || (text->pwszOrg != nullptr && !handles.empty() &&
                                 pcl::GlyphHandlesAreCodes(handles.data(), text->pwszOrg, handles.size()));
    bool outlineAllowed = d.noDeviceFonts == 0 || d.noDeviceFonts == 1 || PageScaled(d);
    bool device = (font_->flFontType & FO_TYPE_DEVICE) != 0 && d.noDeviceFonts == 0;
    // Without a TrueType or usable device font there is no outline to download, which leaves
    // bitmap glyphs.
    if (!device && (font_->flFontType & FO_TYPE_TRUETYPE) == 0) outlineAllowed = false;
    bandTop_ = pcl::BandTop(pdev_.band);

    WriteXlRop3(stream_, state_, 252);
    // The clip comes in band coordinates and is written in page coordinates, so its bounds are
    // shifted for the call. The object belongs to the caller, so the old bounds are put back
    // before the result is looked at.
    if (clip != nullptr && bandTop_ != 0) {
      RECTL saved = clip->rclBounds;
      clip->rclBounds.top += bandTop_;
      clip->rclBounds.bottom += bandTop_;
      const BOOL set = SetXlClip(stream_, state_, clip, RECTL{0, 0, pdev_.band.pageWidth, pdev_.band.pageHeight});
      clip->rclBounds = saved;
      if (!set) return FALSE;
    } else if (!SetXlClip(stream_, state_, clip, RECTL{0, 0, pdev_.band.pageWidth, pdev_.band.pageHeight})) {
      return FALSE;
    }
    // 0xFFFFFFFF marks a brush that isn't a solid colour; such a brush, or none, gives colour 0.
    const ULONG color = foreground != nullptr && foreground->iSolidColor != 0xFFFFFFFF ? foreground->iSolidColor : 0;
    if (!outlineAllowed) {
      device = false;
      // Glyph images are tried only at setting 3. If not one could be drawn, the call goes on with
      // a bitmap soft font.
      if (d.noDeviceFonts == 3 && DrawGlyphsAsImages(run, foreground)) return TRUE;
    }
    // The background is filled before the text so that it lies beneath it. The last column and row
    // are taken off first: a box from 10 to 20 is passed as 10 to 19.
    if (opaque != nullptr && opaqueBrush != nullptr) {
      RECTL box = *opaque;
      --box.right;
      --box.bottom;
      if (!FillXlRectangle(pdev_, opaqueBrush, box, 252)) return FALSE;
    }
    // Set after the background, which is filled with a brush of its own.
    SetXlSolidBrush(stream_, state_, {pdev_.xlFrame.greySpaceSet, pdev_.xlFrame.lastSolidColor}, color);

    const IFIMETRICS* metrics = FONTOBJ_pifi(font_);
    if (metrics == nullptr) return FALSE;
    faceName_ = FaceName(metrics);
    // The "@" of a vertical face is dropped for the lookups only. faceName_ keeps it, because
    // OutputGlyphRun takes the writing mode from it.
    const std::string matched = faceName_.starts_with("@") ? faceName_.substr(1) : faceName_;
    // From Windows 6.0 on a Japanese face is never the printer's own: it is downloaded.
    std::optional<int> japaneseRow = FindXlJapaneseRow(matched);
    // The code page 932 name is a second try, used when the face name itself matched no Japanese
    // row.
    if (const std::string cp932 = pcl::Cp932FaceName(metrics); !japaneseRow && !cp932.empty())
      japaneseRow = FindXlJapaneseRow(cp932);
    bool japaneseOnNewWindows = false;
    if (!noSubstitution && japaneseRow && !pcl::WindowsBefore6()) {
      japaneseOnNewWindows = true;
      noSubstitution = true;
      device = false;
    }
    row_ = -1;
    japanese_ = false;
    if (d.fontSubstitution == 1 && !noSubstitution) {
      // The general substitution has the first say, and the Japanese row is used only if that
      // finds nothing. japanese_ is set with it because those rows need code page 932 codes.
      row_ = pcl::SubstituteResidentRow(pdev_, matched, text->pwszOrg, run.glyphs.size());
      if (row_ < 0 && !japaneseOnNewWindows && japaneseRow) {
        row_ = *japaneseRow;
        japanese_ = true;
      }
      // A substituted row turns even a TrueType font into a resident one, so nothing is downloaded
      // for it.
      if (row_ >= 0) device = true;
    }
    // Needed before either selection, as both take the font size from its emHeight.
    transform_ = TransformOf(font_, metrics, pdev_.resolution);

    if (device) {
      SelectResidentFont();
    } else if (!SelectSoftFont(outlineAllowed, run)) {
      return FALSE;
    }
    std::size_t begin = 0;
    // Each entry is the index just past a piece, and begin also indexes the text, so glyphs and
    // characters stay paired. Ends 3 and 5 give glyphs 0 to 2, then 3 and 4.
    for (const std::size_t end : run.pieceEnds) {
      if (!OutputGlyphRun(std::span(run.glyphs).subspan(begin, end - begin), text->pwszOrg, begin, device))
        return FALSE;
      begin = end;
    }
    // The extra rectangles, such as underlines, end with one whose four sides are all zero, as the
    // DDI lays down. They are drawn over the text in its foreground brush.
    if (extra != nullptr && foreground != nullptr)
      for (RECTL* r = extra; r->left != 0 || r->top != 0 || r->right != 0 || r->bottom != 0; ++r)
        if (!FillXlRectangle(pdev_, foreground, *r, 252)) return FALSE;
    return stream_->errorState == 0;
  }

 private:
  // One image a glyph at its place; whether one was drawn.
  bool DrawGlyphsAsImages(const pcl::GlyphRun& run, BRUSHOBJ* foreground) {
    int16_t grey = 255;
    if (foreground != nullptr && foreground->iSolidColor != 0xFFFFFFFF) grey = XlGreyOfColor(foreground->iSolidColor);
    // The grey level is sent only when it differs from the one recorded for the page.
    if (grey != state_.brushGrey) {
      XlWriteUByte(stream_, BYTE(grey));
      XlWriteAttribute(stream_, kGrayLevel);
      XlWriteOperator(stream_, kSetBrushSource);
      state_.brushGrey = grey;
    }
    WriteXlRop3(stream_, state_, 226);
    bool drawn = false;
    for (const GLYPHPOS& glyph : run.glyphs) {
      GLYPHDATA* data = nullptr;
      // A copy, because the engine call takes a pointer to a non-const handle.
      HGLYPH handle = glyph.hg;
      if (FONTOBJ_cGetGlyphs(font_, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&data)) == 0 ||
          data == nullptr || data->gdf.pgb == nullptr)
        break;
      if (!WriteXlGlyphImage(stream_, data->gdf.pgb, glyph.ptl.x, glyph.ptl.y + bandTop_)) break;
      drawn = true;
    }
    return drawn;
  }

  void SelectResidentFont() {
    const float size = XlCharSize(transform_.emHeight, pdev_.resolution);
    // A device font the engine picked is the face of its number; a substituted face is its row.
    const int row = row_ >= 0 ? row_ : std::clamp(int(font_->iFace) - 1, 0, kXlFirstJapaneseRow - 1);
    int32_t symbolSet = 0;
    // A Japanese row takes its symbol set from the selection string in the table. The others read
    // it from the metrics of the printer's font, whose table is counted from 1, hence row + 1.
    // Missing or unreadable metrics leave it at 0.
    if (row >= kXlFirstJapaneseRow) {
      symbolSet = pcl::SymbolSetValue(kXlResidentFontRows[row].selection);
    } else if (row + 1 <= pdev_.fontCount && pdev_.fontTable[row + 1].metrics != nullptr) {
      pcl::FontMetrics metrics;
      const pcl::ResidentFont& resident = pdev_.fontTable[row + 1];
      if (pcl::ReadFontMetrics(std::span(resident.metrics, resident.metricsSize), metrics))
        symbolSet = pcl::SymbolSetValue(metrics.selection.substr(0, 20));
    }
    const auto* name = reinterpret_cast<const BYTE*>(kXlResidentFontRows[row].xlName);
    if (XlFontChanged(state_, name, 16, size, symbolSet)) XlSetFont(stream_, name, 16, size, uint16_t(symbolSet));
    const FLONG simulations = font_->flFontType;
    // The engine's simulation flags say which styles the face lacks and the printer has to
    // imitate.
    WriteXlCharSimulations(stream_, state_, (simulations & FO_SIM_BOLD) != 0, (simulations & FO_SIM_ITALIC) != 0,
                           false);
    ResetXlCharAngle(stream_, state_);
  }

  // Finds the slot of an already downloaded font or fills a new one and sends its header. The
  // flags are part of the key, so the bitmap and outline forms of a font, and its simulated
  // styles, get separate slots. In both cases the run's missing glyphs are then sent.
  bool SelectSoftFont(bool outline, const pcl::GlyphRun& run) {
    auto* slots = static_cast<XlSoftFontSlot*>(pdev_.downloadedFonts);
    const uint32_t flags = (outline ? 0 : kXlBitmapFontFlag) | (font_->flFontType & kXlSimulationFlags);
    int index = FindXlSoftFont(slots, pdev_.downloadedFontUsed, font_->iUniq, font_->iTTUniq, flags, !outline);
    if (index < 0) {
      index = TakeXlSoftFontSlot(stream_, slots, pdev_.downloadedFontUsed, pdev_.nextFontSlot);
      XlSoftFontSlot& slot = slots[index];
      slot.uniq = font_->iUniq;
      slot.ttUniq = font_->iTTUniq;
      slot.flags = flags;
      slot.emHeight = transform_.emHeight;
      // With a null buffer the engine returns just the number of handles, which sizes the vector
      // for the second call.
      const ULONG count = FONTOBJ_cGetAllGlyphHandles(font_, nullptr);
      std::vector<HGLYPH> all(count);
      if (count == 0 || FONTOBJ_cGetAllGlyphHandles(font_, all.data()) == 0) return false;
      std::vector<uint32_t> handles(all.begin(), all.end());
      // The slot must know its glyphs before the header is written and before any is marked as
      // sent.
      if (!SetXlSoftFontGlyphs(slot, handles.data(), handles.size())) return false;
      std::copy_n(faceName_.begin(), std::min<std::size_t>(faceName_.size(), 80), slot.faceName);
      if (outline) {
        if (!OutlineHeader(slot)) return false;
      } else {
        WriteXlBitmapFontHeader(stream_, slot, pdev_.resolution);
      }
    }
    // Kept for OutputGlyphRun, which reads the glyph count, flags and face name from it.
    slot_ = &slots[index];
    return DownloadRunGlyphs(*slot_, run);
  }

  // Fails when the engine has no font file to give or the face isn't found in it. A collection
  // holds several fonts, so directory tells the later calls which member's tables to read.
  bool FontImage(pcl::TrueTypeImage& image, uint32_t& directory) {
    ULONG size = 0;
    const auto* data = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font_, &size));
    if (data == nullptr || size == 0) return false;
    image = pcl::WholeFontImage(data, size);
    const std::u16string face(faceName_.begin(), faceName_.end());
    const std::optional<uint32_t> member = pcl::FindCollectionMember(image, face, true);
    if (!member) return false;
    directory = *member;
    return true;
  }

  bool OutlineHeader(XlSoftFontSlot& slot) {
    pcl::TrueTypeImage image;
    uint32_t directory = 0;
    if (!FontImage(image, directory) || !WriteXlOutlineFontHeader(stream_, slot, image, directory)) return false;
    // Kept in the slot because DownloadRunGlyphs needs it for each character, also in later calls
    // that find the font already downloaded.
    slot.cmapKind = pcl::ReadCmapKind(image, directory);
    return true;
  }

  // The font selected and the run's glyphs not yet in the printer sent.
  bool DownloadRunGlyphs(XlSoftFontSlot& slot, const pcl::GlyphRun& run) {
    const bool outline = (slot.flags & kXlBitmapFontFlag) == 0;
    const float size = XlCharSize(transform_.emHeight, pdev_.resolution);
    const std::size_t length = BuildXlDownloadName(slot, outline);
    const auto* name = reinterpret_cast<const BYTE*>(slot.downloadName);
    const int32_t symbolSet = outline ? 1 : 2;
    // The font is selected before any glyph is sent, even when all of the run's glyphs are already
    // in the printer.
    if (XlFontChanged(state_, name, length, size, symbolSet))
      XlSetFont(stream_, name, uint16_t(length), size, uint16_t(symbolSet));
    // An outline font gets its styles from the printer. For a bitmap font the recorded boldness is
    // passed back, so a state of 0 or 1 writes nothing for it, and only a shear left on is taken
    // off.
    if (outline)
      WriteXlCharSimulations(stream_, state_, (slot.flags & FO_SIM_BOLD) != 0, (slot.flags & FO_SIM_ITALIC) != 0, true);
    else
      WriteXlCharSimulations(stream_, state_, state_.boldState == 1, false, true);
    ResetXlCharAngle(stream_, state_);

    pcl::TrueTypeImage image;
    uint32_t directory = 0;
    // The font file is fetched for outline fonts only; the bitmaps come from the engine glyph by
    // glyph.
    const bool haveImage = outline && FontImage(image, directory);
    bool begun = false;
    for (const GLYPHPOS& glyph : run.glyphs) {
      // Handles are sent as 16-bit ids, and 0xFFFF itself is kept out as the mark for no glyph.
      if (glyph.hg >= kNoGlyph) return false;
      const auto handle = uint32_t(glyph.hg);
      // A handle outside the slot's glyph count can't be marked, so it is sent again each time it
      // occurs.
      if (handle < slot.glyphCount && XlGlyphDownloaded(slot, handle)) continue;
      // The character block is opened at the first missing glyph, so a run that is fully
      // downloaded writes neither its start nor its end.
      if (!begun) {
        XlBeginChar(stream_, slot);
        begun = true;
      }
      if (outline) {
        if (haveImage) WriteXlOutlineChar(stream_, image, directory, uint16_t(handle), slot.cmapKind == 4 ? handle : 0);
      } else {
        GLYPHDATA* data = nullptr;
        HGLYPH h = glyph.hg;
        if (FONTOBJ_cGetGlyphs(font_, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&data)) != 0 && data != nullptr)
          WriteXlBitmapChar(stream_, uint16_t(handle), data->gdf.pgb);
      }
      if (handle < slot.glyphCount) MarkXlGlyphDownloaded(slot, handle);
    }
    if (begun) XlEndChar(stream_);
    return true;
  }

  // Sends one piece. Its glyphs count from 0 while the text is indexed from first, so glyph i
  // belongs to text[first + i].
  bool OutputGlyphRun(std::span<const GLYPHPOS> glyphs, const WCHAR* text, std::size_t first, bool device) {
    if (glyphs.empty() || text == nullptr) return true;
    XlTextRun run;
    // The run holds plain pointers into these two vectors, so they have to live until
    // WriteXlTextRun returns.
    std::vector<uint16_t> codes;
    std::vector<POINTL> positions;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      positions.push_back(glyphs[i].ptl);
      if (!device) {
        // Codes are 16 bits wide here, so a handle of 0xFFFF or more fails the call instead of
        // being cut short.
        if (glyphs[i].hg >= kNoGlyph) return false;
        codes.push_back(uint16_t(glyphs[i].hg));
      } else if (japanese_) {
        codes.push_back(JapaneseCode(text[first + i]));
      } else if (row_ >= 0) {
        codes.push_back(WesternCode(text[first + i]));
      } else {
        codes.push_back(BYTE(glyphs[i].hg));  // a device font the engine picked: its own codes
      }
    }
    // Both choices produce a temporary string, which the reference keeps alive to the end of the
    // method.
    const std::string& face = device ? faceName_ : std::string(slot_->faceName);
    run.codes = codes.data();
    run.positions = positions.data();
    run.count = codes.size();
    // The byte form needs codes that fit in 8 bits. Substituted rows always use 16-bit codes,
    // since Japanese ones can take two bytes; a device font picked by the engine has byte codes.
    run.byteCodes = device ? row_ < 0 : (slot_->glyphCount <= 255 || slot_->glyphCount == 65535);
    run.bandTop = bandTop_;
    run.writingMode = face.starts_with("@") ? 1 : 0;
    // The engine has already applied the transform to bitmap glyphs, so only outline and resident
    // fonts are given a character scale.
    const bool outlineSoft = !device && (slot_->flags & kXlBitmapFontFlag) == 0;
    if (outlineSoft || device)
      run.charScale =
          XlCharScale(transform_.eM11, transform_.eM12, transform_.eM21, transform_.eM22, face.starts_with("@"));
    run.angle = Angle(transform_);
    // Bitmap fonts and Japanese rows leave the angle operator out; their direction shows only in
    // the glyph positions.
    run.writeAngle = outlineSoft || (device && !japanese_);
    WriteXlTextRun(stream_, state_, run);
    return stream_->errorState == 0;
  }

  pcl::PclPdev& pdev_;
  XlStream* stream_;
  XlPageState& state_;
  FONTOBJ* font_;
  LONG bandTop_ = 0;
  std::string faceName_;
  // The row in the resident font table, or -1 when nothing was substituted.
  int row_ = -1;
  bool japanese_ = false;  // row_ is a Japanese face
  FontTransform transform_;
  // Set by SelectSoftFont and null for a resident font, so it may be read only when device is
  // false.
  XlSoftFontSlot* slot_ = nullptr;
};

}  // namespace

// A stream already in error refuses the call before any state is touched.
BOOL XlTextOut(pcl::PclPdev& pdev, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
               BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush) {
  if (text == nullptr || font == nullptr || pdev.xlStream == nullptr || pdev.xlStream->errorState != 0) return FALSE;
  return TextOut(pdev, font).Draw(text, clip, extra, opaque, foreground, opaqueBrush);
}

}  // namespace kodoxl
