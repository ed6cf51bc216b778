// kodo5e's text: runs in a resident face through PCL font selection, TrueType runs as downloaded
// soft fonts (outlines or the engine's glyph bitmaps), placed glyph by glyph with the cursor or,
// when clipped or rotated, as HP-GL/2 labels; runs the printer cannot shape as filled outlines.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kodo5e/hpgl2_context.h"
#include "kodo5e/soft_font_headers.h"
#include "kodo5e/soft_font_slots.h"
#include "kodo5e_entries.h"
#include "pclcommon/engine_walks.h"
#include "pclcommon/font_metrics.h"
#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/remembered_commands.h"
#include "pclcommon/resident_faces.h"
#include "pclcommon/text_substitution.h"
#include "pclcommon/truetype.h"

namespace kodo5e {

namespace {

using pcl::PclPdev;
using pcl::SoftFontSlot;

// The two colours sent as plain pattern commands are this one and 0; any other foreground goes
// through a brush pattern in PCL or a cached fill pattern in HP-GL/2.
constexpr ULONG kWhite = 0xFFFFFF;
// Handles from here up are refused: DownloadRunGlyphs and SplitGlyphRun both fail the run on one.
constexpr HGLYPH kNoGlyph = 0xFFFF;
// A soft font's character number is the glyph handle plus this, so handle 3 becomes 32, the number
// PrintedCode passes through as itself. The highest handle that still fits 16 bits is 65535 - 29 =
// 65506; DownloadRunGlyphs fails the run beyond it.
constexpr int32_t kCodeOffset = 29;

// The printer's Japanese faces: the name, its code page 932 form, the typeface and the selection.
struct JapaneseFace {
  const char* name;
  const char* cp932Name;
  int32_t typeface;
  // BuildResidentFontSelection starts from this string and appends spacing, height, posture and
  // weight, so it has to end as a complete escape sequence.
  const char* selection;
};
// JapaneseRow returns the index into this table and its loop runs over exactly two rows, so a new
// row needs the loop bound changed too.
constexpr JapaneseFace kJapaneseFaces[2] = {
    {"MS Mincho", "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", 28752, "\x1B(19K\x1B(s1p0s0b28752T"},
    {"MS Gothic", "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 28825, "\x1B(19K\x1B(s1p0s0b28825T"},
};

// Keeps the low byte of each wide character, so a Japanese name comes out as unusable bytes;
// JapaneseRow therefore compares the code page 932 name as well. The offset in the metrics is in
// bytes from their start. The limit of 80 is the one SelectSoftFont uses when it copies the name
// into a slot.
std::string FaceName(const IFIMETRICS* metrics) {
  const auto* wide = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) + metrics->dpwszFaceName);
  std::string name;
  for (std::size_t i = 0; wide[i] != 0 && name.size() < 80; ++i) name.push_back(char(wide[i]));
  return name;
}

bool FixedPitch(const IFIMETRICS* m) { return (m->flInfo & FM_INFO_CONSTANT_WIDTH) != 0; }

// Formats into a 128-byte buffer, so this is for short commands; font data and labels go through
// SendBytes, which takes a length and can hold zero bytes. A template that formats to nothing
// counts as a failure, not as an empty command.
BOOL Send(PclPdev& pdev, const char* tmpl, std::initializer_list<pcl::PclValue> values = {}) {
  char command[128];
  const int length = pcl::FormatPcl(command, sizeof command, tmpl, values);
  return length > 0 && pcl::WriteDeviceBytes(&pdev.channel, command, DWORD(length));
}

BOOL SendBytes(PclPdev& pdev, const void* bytes, std::size_t length) {
  return pcl::WriteDeviceBytes(&pdev.channel, bytes, DWORD(length));
}

// A character of a Western resident font: characters 0x100 to 0x20FF through code page 1252,
// any other its low byte.
BYTE WesternCode(WCHAR c) {
  // Latin-1 characters keep their value. U+20AC lies in the converted range and becomes 0x80 in
  // code page 1252.
  if (c < 0x100 || c > 0x20FF) return BYTE(c);
  // The question mark stays when the conversion writes nothing. The 2 in the call is the size of
  // one wide character in bytes, the 1 the room for the result.
  char byte = '?';
  WCHAR wide = c;
  EngWideCharToMultiByte(1252, &wide, 2, &byte, 1);
  return BYTE(byte);
}

// One object serves one TextOut call. Draw fills the members in order: the run and the permission
// flags, then the choice of font source, then the transform and the slot in SelectTextFont. The
// output methods read those members without checking them, so the order of steps in Draw must be
// kept.
class TextRun {
 public:
  TextRun(PclPdev& pdev, FONTOBJ* font, const IFIMETRICS* metrics) : pdev_(pdev), font_(font), metrics_(metrics) {}

  // Succeeds early when the run goes out as outlines; otherwise picks a resident or soft font,
  // prints the run piece by piece, and draws the extra rectangles last. A FALSE from any send ends
  // the run where it stands, with what was already sent left in the stream.
  BOOL Draw(SURFOBJ* surface, STROBJ* text, CLIPOBJ* clip, RECTL* extra, RECTL* opaque, BRUSHOBJ* foreground,
            BRUSHOBJ* opaqueBrush, MIX mix) {
    const pcl::PclDevmode& d = pdev_.devmode;
    run_ = pcl::ReadGlyphRun(text);
    text_ = text->pwszOrg;
    clip_ = clip;
    std::vector<uint32_t> handles;
    for (const GLYPHPOS& glyph : run_.glyphs) handles.push_back(uint32_t(glyph.hg));
    // A TrueType run whose handles GlyphHandlesAreCodes accepts against its text keeps its own
    // font; so does every run when the noDeviceFonts setting is on. The handle list must not be
    // empty, since its data is passed as an array.
    bool noSubstitution =
        d.noDeviceFonts != 0 || ((font_->flFontType & FO_TYPE_TRUETYPE) != 0 && text_ != nullptr && !handles.empty() &&
                                 pcl::GlyphHandlesAreCodes(handles.data(), text_, handles.size()));
    // Needs run_, which is read above. The steps below can only take this permission away, never
    // give it back.
    outlineAllowed_ = CanDownloadOutline(text);
    device_ = (font_->flFontType & FO_TYPE_DEVICE) != 0;
    if (!device_ && (font_->flFontType & FO_TYPE_TRUETYPE) == 0) outlineAllowed_ = false;
    bandTop_ = pcl::BandTop(pdev_.band);
    // The engine's rows count from the top of the band; from here on background_ holds page rows.
    // IsGlyphUnclipped and SetLabelWindow rely on that and must not add the band's top again.
    background_ = text->rclBkGround;
    background_.top += bandTop_;
    background_.bottom += bandTop_;

    if (opaque != nullptr && opaque->left >= 0 && opaqueBrush != nullptr) {
      RECTL box = *opaque;
      // The engine's right and bottom edges lie outside the rectangle, so a box from 0 to 10 is
      // passed on as 0 to 9. The fill comes before the text so that the glyphs land on top of it.
      --box.right;
      --box.bottom;
      FillSingleRectangle(pdev_, opaqueBrush, box, ROP4(252 | 252 << 8));
    }
    // The background fill may have left the printer in HP-GL/2, where the PCL commands that follow
    // would not be taken as such.
    LeaveHpgl2(pdev_.channel, pdev_.remembered);
    pcl::SetSourceTransparency(pdev_.channel, pdev_.remembered, 0);
    pcl::SetPatternTransparencyOpaque(pdev_.channel, pdev_.remembered);
    pcl::SetLogicalOperation(pdev_.channel, pdev_.remembered, 252);

    // A face name starting with @ is the vertical form of the face. The sign is dropped for
    // matching against resident faces, and such a run is not downloaded as outlines.
    faceName_ = FaceName(metrics_);
    vertical_ = faceName_.starts_with("@");
    const std::string matched = vertical_ ? faceName_.substr(1) : faceName_;
    if (vertical_) outlineAllowed_ = false;
    // With neither outlines nor a device font, the run is to be sent as the engine's glyph
    // bitmaps, so no resident face may take its place.
    if (!outlineAllowed_ && !device_) noSubstitution = true;
    japaneseRow_ = JapaneseRow(matched);
    bool japaneseOnNewWindows = false;
    // Before Windows 6 a Japanese face can be replaced by the printer's own, but only if the whole
    // text converts to code page 932. If it does not, clearing all three ways at once leaves the
    // glyph bitmaps. From Windows 6 on the text is not tested, and the flag set here keeps
    // japanese_ off below.
    if (!noSubstitution && japaneseRow_ >= 0) {
      if (!pcl::WindowsBefore6()) {
        japaneseOnNewWindows = true;
      } else if (text_ != nullptr && pcl::ToCp932(text_, run_.glyphs.size()).empty()) {
        noSubstitution = true;
        notInCp932_ = true;
        outlineAllowed_ = false;
        device_ = false;
      }
    }
    if (FONTOBJ_cGetAllGlyphHandles(font_, nullptr) == 0) return FALSE;

    // Outlines first where the printer's fonts cannot give the shape; a glyph without one leaves
    // the run to the next way.
    const auto asPaths = [&] { return DrawTextAsPaths(surface, pdev_, run_.glyphs, font_, clip, foreground, mix); };
    // The two tests overlap, so a run that fails as paths under the first may be tried again under
    // the second. This has to stand before the colour and font selection, which a run drawn as
    // paths does not need.
    if ((PathsForShape() && asPaths()) || (PathsForSimulationOrScale() && asPaths())) {
      DrawExtraRectangles(extra, foreground);
      return TRUE;
    }

    if (!Send(pdev_, "\x1B*p%dx%dY", {0, 0})) return FALSE;
    // A missing brush counts as black, so TextColour does not reach SelectBrushPattern with a null
    // brush.
    foreground_ = foreground != nullptr ? foreground->iSolidColor : 0;
    if (!TextColour(foreground)) return FALSE;

    row_ = -1;
    japanese_ = false;
    // A substituted resident row wins over the Japanese face. Both stay off when the run must keep
    // its own font, and then only a device font still counts as resident.
    if (d.fontSubstitution == 1 && !noSubstitution) {
      row_ = pcl::SubstituteResidentRow(pdev_, matched, text_, run_.glyphs.size());
      if (row_ < 0 && !japaneseOnNewWindows && d.japaneseMapping == 1 && japaneseRow_ >= 0) japanese_ = true;
    }
    resident_ = row_ >= 0 || japanese_ || device_;
    // Sets the transform, the em height and, for a soft font, slot_; SplitGlyphRun uses all of
    // them.
    if (!SelectTextFont()) return FALSE;

    std::size_t begin = 0;
    // Each entry is the index after a piece's last glyph, so the pieces join without gap or
    // overlap.
    for (const std::size_t end : run_.pieceEnds) {
      if (!SplitGlyphRun(begin, end)) return FALSE;
      begin = end;
    }
    DrawExtraRectangles(extra, foreground);
    // Printing has moved the printer's cursor by the glyphs' widths, so the remembered position no
    // longer holds and the next run has to send its own.
    pdev_.remembered.cursorX = pcl::kNotKnown;
    pdev_.remembered.cursorY = pcl::kNotKnown;
    // Booklet and reverse-order jobs go through the layout spool, so their output is not pushed to
    // the printer here.
    if (d.bookletPrint == 0 && d.reverseOrder == 0)
      return pcl::FlushToPrinter(pdev_.channel.output, pdev_.channel.printer);
    return TRUE;
  }

 private:
  // The underline and strike-out rectangles (the list ends with an all-zero one).
  void DrawExtraRectangles(RECTL* extra, BRUSHOBJ* foreground) {
    if (extra == nullptr || foreground == nullptr) return;
    // The rectangles go out without a clip. The pattern fill can end in HP-GL/2, so PCL is
    // restored after each one and the caller can go on with PCL commands.
    for (RECTL* r = extra; r->left != 0 || r->top != 0 || r->right != 0 || r->bottom != 0; ++r) {
      FillRectanglesWithPattern(pdev_, nullptr, foreground, *r, 252);
      LeaveHpgl2(pdev_.channel, pdev_.remembered);
    }
  }

  bool TrueType() const { return (font_->flFontType & FO_TYPE_TRUETYPE) != 0; }

  // A TrueType run the printer's scaling cannot shape: a font stretched one way (or, turned a right
  // angle, the other), or a page scaled by the job's percentage alone.
  bool PathsForShape() const {
    const pcl::PclDevmode& d = pdev_.devmode;
    // Simulated bold is left to PathsForSimulationOrScale.
    if (!TrueType() || !outlineAllowed_ || (font_->flFontType & FO_SIM_BOLD) != 0) return false;
    XFORMOBJ* transform = FONTOBJ_pxoGetXform(font_);
    XFORML m{};
    if (transform == nullptr || XFORMOBJ_iGetXform(transform, &m) == DDI_ERROR) return false;
    // The upright case compares whole hundredths: 1.0 against 1.004 gives 100 and 100 and passes
    // as even, 1.5 against 1.25 gives 150 and 125 and counts as stretched. The signs are dropped,
    // so a flipped axis is no stretch. The right-angle case compares exactly, and a run at any
    // other angle is not tested.
    const bool stretched =
        (m.eM12 == 0 && m.eM21 == 0 && int32_t(std::abs(m.eM11) * 100) != int32_t(std::abs(m.eM22) * 100)) ||
        (m.eM11 == 0 && m.eM22 == 0 && std::abs(m.eM12) != std::abs(m.eM21));
    return stretched || (d.scalePercent != 100 && d.customPaper == 0 && d.pagesPerSheet == 1);
  }

  // A TrueType run with a simulated bold or italic, or any run on a scaled page that cannot be
  // downloaded as outlines.
  bool PathsForSimulationOrScale() const {
    const bool simulated = (font_->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC)) != 0;
    // Glyph bitmaps come from the engine at a fixed size and cannot follow the page's scale, hence
    // paths for them when the scale is not 1.
    return (TrueType() && simulated && outlineAllowed_) || (PageScale() != 1.0 && !outlineAllowed_);
  }

  // In modes 0 and 1 outlines may be used for any run. In the others the first two glyphs decide:
  // at (100,50) and (120,50) the run goes left to right and is refused, while (100,70) as the
  // second changes rows and is allowed. A single glyph shows no direction and is refused.
  bool CanDownloadOutline(STROBJ* text) const {
    const int32_t mode = pdev_.devmode.noDeviceFonts;
    if (mode == 0 || mode == 1) return true;
    if (run_.glyphs.size() < 2 || text->pgp != nullptr) return false;
    const POINTL a = run_.glyphs[0].ptl, b = run_.glyphs[1].ptl;
    return a.y != b.y || b.x < a.x;
  }

  // The Japanese face the run's face name is, by either of its names; -1 for none.
  int JapaneseRow(const std::string& face) const {
    const std::string cp932 = pcl::Cp932FaceName(metrics_);
    for (int row = 0; row < 2; ++row)
      if (face == kJapaneseFaces[row].name || (!cp932.empty() && cp932 == kJapaneseFaces[row].cp932Name)) return row;
    return -1;
  }

  // Black and white are fixed patterns. For another colour SelectBrushPattern prepares the pattern
  // first and the command then makes it current. A brush without a pattern sends nothing and does
  // not fail the run.
  BOOL TextColour(BRUSHOBJ* brush) {
    if (foreground_ == kWhite) return Send(pdev_, "\x1B*v%dT", {1});
    if (foreground_ == 0) return Send(pdev_, "\x1B*v%dT", {0});
    const int kind = SelectBrushPattern(pdev_, brush);
    if (kind == 5) return Send(pdev_, "\x1B*v4T");
    return kind < 0 || Send(pdev_, "\x1B*v%dT", {4});
  }

  // Notional (x, y) to device pixels: the transformed vector's length, in 28.4 then shifted.
  int32_t Length(double x, double y) const {
    // Taking the vector's length makes the result the same for upright and rotated text. With eM11
    // at 0.5 and x at 100 this gives 50 * 16 = 800, and Pixels shifts that back to 50.
    return int32_t(VectorLength(int64_t(std::lround((x * m_.eM11 + y * m_.eM21) * 16)),
                                int64_t(std::lround((x * m_.eM12 + y * m_.eM22) * 16))));
  }
  int32_t Pixels(double x, double y) const { return Length(x, y) >> 4; }

  BOOL SelectTextFont() {
    XFORMOBJ* transform = FONTOBJ_pxoGetXform(font_);
    hasTransform_ = transform != nullptr && XFORMOBJ_iGetXform(transform, &m_) != DDI_ERROR;
    // The em height is kept in 256ths of a point. An em of 100 pixels has Length 1600; at 600 dots
    // per inch 1600 * 16 * 72 / 600 = 3072, which is 12 points. The 64-bit product keeps large
    // fonts from overflowing. It stays -1 without a transform or a resolution.
    emHeight_ = -1;
    if (hasTransform_ && pdev_.resolution > 0)
      emHeight_ = int32_t(int64_t(Length(0, metrics_->fwdUnitsPerEm)) * 16 * 72 / pdev_.resolution);
    if (resident_) {
      const std::string selection = BuildResidentFontSelection();
      // The string holds everything that selects a resident font, so an equal one means the
      // printer already has it.
      if (selection == pdev_.remembered.lastFontSelection) return TRUE;
      if (!SendBytes(pdev_, selection.data(), selection.size())) return FALSE;
      // The copy is cut to the array and closed with a zero. A selection too long to be kept does
      // not compare equal next time and is simply sent again.
      const std::size_t kept = std::min(selection.size(), sizeof pdev_.remembered.lastFontSelection - 1);
      std::memcpy(pdev_.remembered.lastFontSelection, selection.data(), kept);
      pdev_.remembered.lastFontSelection[kept] = 0;
      return TRUE;
    }
    // A soft font replaces the resident one in the printer. Without this a later run in the former
    // resident face would be taken as still selected.
    pdev_.remembered.lastFontSelection[0] = 0;
    return SelectSoftFont(outlineAllowed_);
  }

  // Brings the height to points at the page's scale: 3072 at scale 0.5 is 1536 / 256 = 6 points. A
  // failed format gives an empty string, so the selection goes out without a height.
  std::string HeightCommand(const char* tmpl) const {
    const SoftFontHeight h = SoftFontHeightOf(PageScale() * double(emHeight_) / 256.0);
    char command[40];
    const int length = pcl::FormatPcl(command, sizeof command, tmpl, {h.whole, h.fraction});
    return length > 0 ? std::string(command, std::size_t(length)) : std::string();
  }

  double PageScale() const { return pdev_.pageScale > 0 ? pdev_.pageScale : 1.0; }

  int32_t AverageWidthPixels() const { return Pixels(metrics_->fwdAveCharWidth, 0); }

  std::string BuildResidentFontSelection() {
    // row_ counts from 0 and font numbers from 1; a device font's iFace is already such a number.
    const int32_t number = row_ >= 0 ? row_ + 1 : int32_t(font_->iFace);
    std::string selection =
        japanese_ ? std::string(kJapaneseFaces[japaneseRow_].selection) : GetResidentSelectString(pdev_, number);
    // Kept for OutputLabels, which must name the same symbol set again in HP-GL/2.
    symbolSetValue_ = pcl::SymbolSetValue(selection);
    const bool fixed = FixedPitch(metrics_);
    selection += fixed ? "\x1B(s0P" : "\x1B(s1P";
    selection += HeightCommand("\x1B(s%l.%lV");
    const bool italic = (metrics_->fsSelection & FM_SEL_ITALIC) != 0 || (font_->flFontType & FO_SIM_ITALIC) != 0;
    selection += italic ? "\x1B(s1S" : "\x1B(s0S";
    selection += WeightCommand();
    fixedPitchSelected_ = false;
    if (fixed && !japanese_) {
      // Characters per inch: 600 dots per inch over an average width of 50 pixels gives 12. The
      // width is held at 1 or more to avoid a division by zero, and the result is capped at 576.
      const int32_t w = std::max(1, AverageWidthPixels());
      char command[24];
      const int length =
          pcl::FormatPcl(command, sizeof command, "\x1B(s%lH", {std::min(4 * pdev_.resolution / (4 * w), 576)});
      if (length > 0) selection.append(command, std::size_t(length));
      fixedPitchSelected_ = true;
    }
    return selection;
  }

  std::string WeightCommand() const {
    // Simulated bold overrides the font's own weight. A weight outside the list, such as 450, adds
    // no command and leaves the weight the selection string already set.
    if ((font_->flFontType & FO_SIM_BOLD) != 0) return "\x1B(s3B";
    switch (metrics_->usWinWeight) {
      case 100:
        return "\x1B(s-5B";
      case 200:
        return "\x1B(s-4B";
      case 300:
        return "\x1B(s-3B";
      case 400:
      case 500:
        return "\x1B(s0B";
      case 600:
        return "\x1B(s2B";
      case 700:
        return "\x1B(s3B";
      case 800:
        return "\x1B(s4B";
      case 900:
        return "\x1B(s5B";
      default:
        return {};
    }
  }

  // A collection holds several fonts in one file, so the member is looked up by face name and its
  // table directory returned; directory is written only on success. Callers treat a missing file
  // as a font to be handled without its image, not as an error.
  bool FontImage(pcl::TrueTypeImage& image, uint32_t& directory) const {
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

  // Finds the font among those already downloaded or gives it a new slot, then selects it and
  // sends the glyphs the run lacks. Outline and bitmap forms of the same font differ in flags and
  // so take separate slots.
  BOOL SelectSoftFont(bool outline) {
    auto* slots = static_cast<SoftFontSlot*>(pdev_.downloadedFonts);
    if (slots == nullptr) return FALSE;
    const uint32_t flags = (outline ? 0 : kBitmapSoftFont) | (font_->flFontType & kSoftFontSimulations);
    int index = FindSoftFont(slots, pdev_.downloadedFontUsed, font_->iUniq, font_->iTTUniq, flags);
    // A bitmap font hands out single-byte codes. With the next code at 250 a run of 10 would reach
    // 260, so the old font is deleted in the printer and its keys cleared, which stops
    // FindSoftFont from matching it. The run's full length is counted, repeated and already sent
    // glyphs included.
    if (index >= 0 && !outline && slots[index].nextBitmapCode + run_.glyphs.size() > 254) {
      SoftFontSlot& old = slots[index];
      old.uniq = 0;
      old.ttUniq = 0;
      if (!Send(pdev_, "\x1B*c%ud%uF", {old.fontId, 2u})) return FALSE;
      index = -1;
    }
    bool fresh = false;
    if (index < 0) {
      // Slots are reused in a circle. A font still held in the slot is deleted in the printer
      // first, while the slot still has its number.
      index = pdev_.nextFontSlot % pcl::kSoftFontSlots;
      SoftFontSlot& slot = slots[index];
      if (index < pdev_.downloadedFontUsed && slot.fontId != 0 && !Send(pdev_, "\x1B*c%ud%uF", {slot.fontId, 2u}))
        return FALSE;
      ClearSoftFontSlot(slot);
      // The first call counts the glyphs, the second fetches them. The slot is allocated for that
      // count, which also bounds the handles DownloadRunGlyphs accepts.
      const ULONG count = FONTOBJ_cGetAllGlyphHandles(font_, nullptr);
      std::vector<HGLYPH> all(count);
      if (count == 0 || FONTOBJ_cGetAllGlyphHandles(font_, all.data()) == 0) return FALSE;
      if (!AllocateSoftFontSlot(pdev_, slot, count)) return FALSE;
      std::copy(all.begin(), all.end(), slot.glyphHandles);
      pdev_.downloadedFontUsed = std::min(pdev_.downloadedFontUsed + 1, pcl::kSoftFontSlots);
      pdev_.nextFontSlot = (index + 1) % pcl::kSoftFontSlots;
      slot.uniq = font_->iUniq;
      slot.ttUniq = font_->iTTUniq;
      slot.flags = flags;
      slot.emHeight = emHeight_;
      std::copy_n(faceName_.begin(), std::min<std::size_t>(faceName_.size(), 80), slot.faceName);
      // Numbers count down, so a font that replaces another in a slot gets a fresh number.
      slot.fontId = uint32_t(pdev_.nextSoftFontId--);
      // Makes the number current, so that the header sent next is stored under it.
      if (!Send(pdev_, "\x1B*c%uD", {slot.fontId})) return FALSE;
      fresh = true;
      if (!(outline ? OutlineHeader(slot) : BitmapHeader())) return FALSE;
    }
    slot_ = &slots[index];
    currentSoftFontName_ = slot_->faceName;
    // An outline font can be printed at any size, so height and, for fixed pitch, characters per
    // inch are sent with each selection, even for a font already in the printer. A bitmap font has
    // one size and is selected in DownloadRunGlyphs.
    if (outline) {
      std::string selection;
      if (FixedPitch(metrics_)) {
        // The width is taken at the page's scale: 50 pixels at scale 0.5 become 25, and 600 / 25
        // gives 24 characters per inch.
        const int32_t w = std::max(1, int32_t(PageScale() * AverageWidthPixels()));
        char command[24];
        const int length =
            pcl::FormatPcl(command, sizeof command, "\x1B(s%uH", {uint32_t(std::min(pdev_.resolution / w, 576))});
        if (length > 0) selection.append(command, std::size_t(length));
      }
      selection += HeightCommand("\x1B(s%u.%uV");
      if (!SendBytes(pdev_, selection.data(), selection.size()) ||
          !Send(pdev_, "\x1B*c%uD\x1B(%uX", {slot_->fontId, slot_->fontId}))
        return FALSE;
    }
    return DownloadRunGlyphs(fresh);
  }

  // Measures are in whole pixels for the baseline and the cell, and in quarter pixels for pitch,
  // heights and text width, so 30 pixels are written as 120. Without a readable font file the cell
  // width is 0.
  bool BitmapHeader() {
    pcl::TrueTypeImage image;
    uint32_t directory = 0;
    std::optional<HheaExtent> hhea;
    if (FontImage(image, directory)) hhea = ReadHheaExtent(image, directory);
    BitmapFontValues v;
    v.baseline = Pixels(0, metrics_->fwdWinAscender);
    v.cellWidth = hhea ? Pixels(hhea->cellWidth, 0) : 0;
    v.cellHeight = Pixels(0, 2723);
    v.fixedPitch = FixedPitch(metrics_);
    v.pitch = Pixels(metrics_->fwdAveCharWidth, 0) * 4;
    v.height = Pixels(0, 2754) * 4;
    v.xHeight = Pixels(0, 744) * 4;
    v.textHeight = Pixels(0, metrics_->fwdUnitsPerEm) * 4;
    v.textWidth = v.pitch;
    v.resolution = pdev_.resolution;
    const Format20Header header = MakeBitmapFontHeader(v);
    // The command announces 68 bytes of data, so the header structure must have exactly that size.
    // Bitmap fonts are then printed with single-byte codes.
    return Send(pdev_, "\x1B)s68W") && SendBytes(pdev_, &header, sizeof header) &&
           pcl::SetTextParsingMethod(pdev_.channel, pdev_.remembered, 1);
  }

  bool OutlineHeader(SoftFontSlot& slot) {
    pcl::TrueTypeImage image;
    uint32_t directory = 0;
    // Stays -1 unless a header was really sent; DownloadRunGlyphs passes the glyph handle on only
    // for kind 4, and 0 otherwise.
    slot.cmapKind = -1;
    // A font whose file is not to be had is selected without a header.
    if (!FontImage(image, directory)) return true;
    OutlineFontValues v;
    v.italic = (metrics_->fsSelection & FM_SEL_ITALIC) != 0;
    v.outlined = (metrics_->fsSelection & FM_SEL_OUTLINED) != 0;
    v.negative = (metrics_->fsSelection & FM_SEL_NEGATIVE) != 0;
    v.weightClass = metrics_->usWinWeight;
    v.averageWidth = metrics_->fwdAveCharWidth;
    v.xHeight = metrics_->fwdXHeight;
    v.unitsPerEm = uint16_t(metrics_->fwdUnitsPerEm);
    v.name = currentSoftFontName_.empty() ? std::string(slot.faceName) : currentSoftFontName_;
    const std::optional<std::vector<BYTE>> download = BuildOutlineFontDownload(image, directory, v);
    if (!download) return true;
    if (!SendBytes(pdev_, download->data(), download->size())) return false;
    slot.cmapKind = pcl::ReadCmapKind(image, directory);
    return true;
  }

  // Every glyph of the run not yet in the printer sent; the font selected first.
  BOOL DownloadRunGlyphs(bool fresh) {
    SoftFontSlot& slot = *slot_;
    const bool bitmap = (slot.flags & kBitmapSoftFont) != 0;
    // A new font is not yet the one being printed with; after this it needs no further selection
    // in the loop.
    if (fresh && !Send(pdev_, "\x1B(%uX", {slot.fontId})) return FALSE;
    pcl::TrueTypeImage image;
    uint32_t directory = 0;
    const bool haveImage = !bitmap && FontImage(image, directory);
    bool selected = fresh;
    for (const GLYPHPOS& glyph : run_.glyphs) {
      if (glyph.hg >= kNoGlyph) return FALSE;
      const auto handle = uint32_t(glyph.hg);
      // Such a handle lies outside the slot's tables and must not be used to look anything up
      // there.
      if (handle >= slot.glyphCount) continue;
      // The space is never printed, so never sent.
      const std::size_t at = std::size_t(&glyph - run_.glyphs.data());
      // The index comes from the glyph's address, so the loop variable must stay a reference into
      // the run and not become a copy.
      if (text_ != nullptr && text_[at] == 32) continue;
      const uint32_t c = handle + kCodeOffset;
      if (c > 0xFFFF) return FALSE;
      // The glyph is already in the printer, but an earlier run may have selected another font, so
      // a bitmap font is still selected once. Outline fonts were selected in SelectSoftFont.
      if (IsCharDownloaded(slot, c)) {
        if (bitmap && !selected) {
          if (!Send(pdev_, "\x1B(%uX", {slot.fontId})) return FALSE;
          selected = true;
        }
        continue;
      }
      // Sending a character needs the font's number current for downloading as well as the font
      // selected for printing.
      if (bitmap && !selected) {
        if (!Send(pdev_, "\x1B*c%uD\x1B(%uX", {slot.fontId, slot.fontId})) return FALSE;
        selected = true;
      }
      const uint16_t code = AssignCode(slot, c);
      if (bitmap) {
        GLYPHDATA* data = nullptr;
        HGLYPH h = glyph.hg;
        // A glyph the engine gives no bitmap for sends nothing but is still marked below, so it is
        // not asked for again.
        if (FONTOBJ_cGetGlyphs(font_, FO_GLYPHBITS, 1, &h, reinterpret_cast<PVOID*>(&data)) != 0 && data != nullptr &&
            data->gdf.pgb != nullptr) {
          const std::vector<BYTE> bytes = BitmapCharacter(code, *data->gdf.pgb, DeltaX(glyph, *data->gdf.pgb));
          if (!bytes.empty() && !SendBytes(pdev_, bytes.data(), bytes.size())) return FALSE;
        }
      } else if (haveImage) {
        const std::vector<BYTE> bytes = OutlineCharacters(image, directory, slot.cmapKind == 4 ? handle : 0, code);
        if (!bytes.empty() && !SendBytes(pdev_, bytes.data(), bytes.size())) return FALSE;
      }
      MarkCharDownloaded(slot, c);
    }
    return TRUE;
  }

  // The advance in quarter pixels. A glyph at 100 followed by one at 130 gives 120. The last glyph
  // has no neighbour, so its left gap is counted on both sides: an origin of 2 and a width of 20
  // give (4 + 20) * 4 = 96. The glyph must be an element of run_.
  int32_t DeltaX(const GLYPHPOS& glyph, const GLYPHBITS& bits) const {
    const auto at = std::size_t(&glyph - run_.glyphs.data());
    if (at + 1 < run_.glyphs.size()) return (run_.glyphs[at + 1].ptl.x - glyph.ptl.x) * 4;
    return (2 * bits.ptlOrigin.x + bits.sizlBitmap.cx) * 4;
  }

  // The code a soft-font character is printed under.
  uint16_t PrintedCode(uint32_t c) const {
    if ((slot_->flags & kBitmapSoftFont) != 0) return c > 32 ? uint16_t(slot_->codeOf[c]) : uint16_t(c);
    return c < 256 ? uint16_t(c) : uint16_t(slot_->codeOf[c]);
  }

  // A component that is only the rounding of a right angle's cosine counts as zero.
  int32_t AngleOfRun() const {
    // Without outlines the engine's bitmaps are already turned, so the run counts as horizontal.
    if (!outlineAllowed_ || !hasTransform_) return 0;
    const float scale = std::max(std::abs(m_.eM11), std::abs(m_.eM12));
    const auto snapped = [scale](float v) { return std::abs(v) < scale * 1e-6f ? 0.0f : v; };
    return pcl::FontRotationAngle(snapped(m_.eM11), snapped(m_.eM12));
  }

  // codes_ holds one piece, so the index must lie between pieceBegin_ and the end of that piece.
  uint32_t CodeAt(std::size_t glyph) const { return codes_[glyph - pieceBegin_]; }

  // Works out the codes of one piece, then chooses the way to print it: rotated or clipped pieces
  // go whole as labels, the others glyph by glyph through the PCL cursor.
  BOOL SplitGlyphRun(std::size_t begin, std::size_t end) {
    codes_.clear();
    pieceBegin_ = begin;
    for (std::size_t i = begin; i < end; ++i) {
      const GLYPHPOS& glyph = run_.glyphs[i];
      if (!resident_) {
        if (glyph.hg >= kNoGlyph) return FALSE;
        codes_.push_back(uint32_t(glyph.hg) + kCodeOffset);
      } else if (japanese_ && text_ != nullptr) {
        codes_.push_back(text_[i] < 0x100 ? BYTE(text_[i]) : uint32_t(text_[i]));
      } else if (row_ >= 0 && text_ != nullptr) {
        codes_.push_back(WesternCode(text_[i]));
      } else {
        codes_.push_back(uint32_t(glyph.hg));
      }
    }
    const int32_t angle = AngleOfRun();
    // PCL text here runs along the row, so a turned piece needs HP-GL/2's label direction.
    if (angle % 360 != 0) return OutputGlyphs(begin, end, angle, true);
    clipByLabels_ = false;
    // One clipped glyph is enough to send the whole piece as labels, because the clip is applied
    // through the HP-GL/2 window.
    for (std::size_t i = begin; i < end; ++i)
      if (!IsGlyphUnclipped(run_.glyphs[i].ptl)) clipByLabels_ = true;
    if (clipByLabels_) return OutputGlyphs(begin, end, 0, true);
    // Each glyph gets its own cursor position, so the spacing is the engine's and not the
    // printer's widths.
    for (std::size_t i = begin; i < end; ++i) {
      const uint32_t code = CodeAt(i);
      if (!resident_) {
        // Without text the 1 stands for a character that is neither space nor zero, so the glyph
        // is printed.
        const WCHAR c = text_ != nullptr ? text_[i] : WCHAR(1);
        if (c == 32 || c == 0) continue;
      } else {
        if (code == 32) continue;
        const POINTL p = run_.glyphs[i].ptl;
        if (!InsideLogicalPage(p)) continue;
      }
      if (!OutputGlyphs(i, i + 1, 0, false)) return FALSE;
    }
    return TRUE;
  }

  // Tests the right and bottom limits alone, with the limit itself still inside. The band's top is
  // already in page rows and is added after scaling.
  bool InsideLogicalPage(POINTL p) const {
    const double x = p.x * PageScale(), y = p.y * PageScale() + bandTop_;
    return x <= pdev_.logicalPageWidth && y <= pdev_.logicalPageHeight;
  }

  RECTL PageRect() const { return RECTL{0, 0, pdev_.band.pageWidth, pdev_.band.pageHeight}; }

  // Whether a glyph at `position` lies wholly inside a clip rectangle that holds the run.
  bool IsGlyphUnclipped(POINTL position) const {
    if (clip_ == nullptr || clip_->iDComplexity == DC_TRIVIAL) return true;
    std::vector<RECTL> rects = ClipRectangles();
    const RECTL page = PageRect();
    const RECTL printable{0, 0, pdev_.logicalPageWidth, pdev_.logicalPageHeight};
    const POINTL p{position.x, position.y + bandTop_};
    for (RECTL r : rects) {
      // Clip rectangles arrive in band rows, while the glyph and background_ are in page rows.
      r.top += bandTop_;
      r.bottom += bandTop_;
      RECTL in{std::max({r.left, page.left, printable.left}), std::max({r.top, page.top, printable.top}),
               std::min({r.right, page.right, printable.right}), std::min({r.bottom, page.bottom, printable.bottom})};
      if (in.left < 0 || in.top < 0 || in.right < in.left || in.bottom < in.top) continue;
      const bool holdsRun = in.left <= background_.left && in.top <= background_.top && in.right >= background_.right &&
                            in.bottom >= background_.bottom;
      // The first usable rectangle that does not hold the whole background settles the answer, so
      // a clip cut into pieces usually leads to labels. After that only the glyph's position is
      // tested, not its extent.
      if (!holdsRun) return false;
      if (p.x >= in.left && p.x < in.right && p.y >= in.top && p.y < in.bottom) return true;
    }
    return false;
  }

  std::vector<RECTL> ClipRectangles() const {
    std::vector<RECTL> rects;
    if (clip_ == nullptr) return rects;
    if (clip_->iDComplexity == DC_RECT) return {clip_->rclBounds};
    pcl::ForEachClipRectangle(clip_, CD_ANY, [&](const RECTL& rect) {
      rects.push_back(rect);
      return true;
    });
    return rects;
  }

  // The bytes a glyph prints as in a resident or device run: code page 932 for a Japanese face.
  std::string ResidentBytes(uint32_t code) const {
    // Below 0x100 the code is the byte itself. In a Japanese face U+3042 becomes the two bytes
    // 0x82 0xA0. A character without a code page 932 form prints as a question mark, so the run
    // goes on.
    if (!japanese_ || code < 0x100) return std::string(1, char(BYTE(code)));
    const auto c = WCHAR(code);
    const std::string bytes = pcl::ToCp932(&c, 1);
    return bytes.empty() ? std::string(1, '?') : bytes;
  }

  BOOL OutputGlyphs(std::size_t begin, std::size_t end, int32_t angle, bool labels) {
    // Average width in quarter pixels: 50 pixels give 200, and 4 * 600 / 200 makes a pitch of 12
    // for the labels. A width of zero would divide by zero, so the run fails here.
    const int32_t w = AverageWidthPixels() * 4;
    if (w <= 0) return FALSE;
    pitch_ = 4 * pdev_.resolution / w;
    return labels ? OutputLabels(begin, end, angle) : OutputPcl(begin, end);
  }

  BOOL OutputPcl(std::size_t begin, std::size_t end) {
    const POINTL first = run_.glyphs[begin].ptl;
    // The position is scaled first and the band's top added unscaled, as it already counts page
    // rows.
    if (!pcl::MoveCursorX(pdev_.channel, pdev_.remembered, int32_t(first.x * PageScale())) ||
        !pcl::MoveCursorY(pdev_.channel, pdev_.remembered, int32_t(first.y * PageScale()) + bandTop_))
      return FALSE;
    std::string bytes;
    if (resident_) {
      for (std::size_t i = begin; i < end; ++i) bytes += ResidentBytes(CodeAt(i));
      // Two bytes must be read by the printer as one character, so the parsing method has to be
      // set before they are sent.
      return pcl::SetTextParsingMethod(pdev_.channel, pdev_.remembered, bytes.size() == 1 ? 1 : 38) &&
             SendBytes(pdev_, bytes.data(), bytes.size());
    }
    const bool bitmap = (slot_->flags & kBitmapSoftFont) != 0;
    for (std::size_t i = begin; i < end; ++i) {
      // Ends this call's output at the first glyph past the page, without failing the run.
      if (!InsideLogicalPage(run_.glyphs[i].ptl)) break;
      const uint32_t c = CodeAt(i);
      const uint16_t code = PrintedCode(c);
      const bool transparent = IsTransparentCode(c);
      if (!bitmap && !transparent &&
          !pcl::SetTextParsingMethod(pdev_.channel, pdev_.remembered, code < 256 && c < 256 ? 1 : 38))
        return FALSE;
      const bool wide = !bitmap && c >= 256;
      // The command tells the printer to print the next one or two bytes as characters even if
      // they are control codes. The remembered parsing method is dropped, so the next ordinary
      // glyph sets it again.
      if (transparent && !vertical_) {
        if (!Send(pdev_, "\x1B&p%dX", {wide ? 2 : 1})) return FALSE;
        pdev_.remembered.textParsingMethod = pcl::kNotKnown;
      }
      // Two-byte codes go high byte first; a single-byte code sends the second element alone.
      const BYTE out[2] = {BYTE(code >> 8), BYTE(code)};
      if (!(wide ? SendBytes(pdev_, out, 2) : SendBytes(pdev_, out + 1, 1))) return FALSE;
    }
    return TRUE;
  }

  BOOL OutputLabels(std::size_t begin, std::size_t end, int32_t angle) {
    if (!EnterHpgl2(pdev_.channel, pdev_.remembered) || !Send(pdev_, "LO21;")) return FALSE;
    std::string fill = foreground_ == kWhite ? "FT10,0;" : foreground_ == 0 ? "FT1,1;" : std::string();
    // A grey level from the weighted colour bytes: 0x808080 gives 128 * 10 / 20 = 64, and the
    // highest possible is 127. It picks the downloaded pattern's number from the cache.
    if (fill.empty()) {
      const int level =
          int(((foreground_ & 0xFF) * 3 + ((foreground_ >> 8) & 0xFF) * 6 + ((foreground_ >> 16) & 0xFF)) / 20);
      fill = "FT22," + std::to_string(pdev_.patternCache[std::clamp(level, 0, 256)]) + ";";
    }
    if (fill != pdev_.remembered.lastFillType && !pcl::WriteFillType(pdev_.channel, pdev_.remembered, fill.c_str()))
      return FALSE;
    // Makes the characters take the fill type chosen above, so it is what gives labels their
    // colour.
    if (!Send(pdev_, "CF2;")) return FALSE;
    if (angle % 360 == 0) {
      if (!Send(pdev_, "DI;")) return FALSE;
    } else {
      // The direction is given as cosine and sine in hundredths; 90 degrees becomes DI0,100.
      const double a = angle * 3.1415927 / 180;
      const auto part = [](double v) { return std::clamp(int32_t(v * 100 + 0.5), -32768, 32767); };
      if (!Send(pdev_, "DI%d,%d;", {part(std::cos(a)), part(std::sin(a))})) return FALSE;
    }
    const int32_t h = int32_t(std::lround(PageScale() * emHeight_ / 256.0));
    BOOL ok = TRUE;
    // SD sets the size and FI then picks the downloaded font by number. A fixed-pitch font also
    // states its pitch, except for a run that fell back to bitmaps because its text had no code
    // page 932 form.
    if (!resident_) {
      ok = (FixedPitch(metrics_) && !notInCp932_ ? Send(pdev_, "SD2,%d,3,%d,4,%d;", {0, pitch_, h})
                                                 : Send(pdev_, "SD4,%d;", {h})) &&
           Send(pdev_, "FI%d;", {int32_t(slot_->fontId)});
    } else {
      const int32_t posture = (metrics_->fsSelection & FM_SEL_ITALIC) != 0 ? 1 : 0;
      const int32_t weight = metrics_->usWinWeight == 700 || (font_->flFontType & FO_SIM_BOLD) != 0 ? 3 : 0;
      // The clamp keeps the index inside the table of resident faces whatever number the device
      // font carries.
      const int32_t faceRow = row_ >= 0 ? row_ : std::clamp(int32_t(font_->iFace) - 1, 0, 77);
      const auto typeface = int32_t(pcl::kResidentFaces[faceRow].typeface);
      ok = row_ >= 0
               ? Send(pdev_, "SD1,%d,2,%d,3,%d,4,%d,5,%d,6,%d,7,%d;SS;",
                      {symbolSetValue_, fixedPitchSelected_ ? 0 : 1, pitch_, h, posture, weight, typeface})
               : Send(pdev_, "SD1,%d,2,1,4,%d,5,%d,6,%d,7,%d;SS;", {symbolSetValue_, h, posture, weight, typeface});
    }
    if (!ok || !Send(pdev_, "MC1,252;")) return FALSE;
    // MC has changed the printer's merge rule behind the remembered PCL setting, so the next PCL
    // operation must be sent in full.
    pdev_.remembered.logicalOperation = pcl::kNotKnown;
    // DT restores the default label end, the 0x03 that Label appends. TD 1 lets soft-font codes in
    // the control range print as characters. The pen is raised so that the moves between labels
    // draw no lines.
    if (!Send(pdev_, resident_ ? "DT;" : "DT;TD 1;") || !Send(pdev_, "PU;")) return FALSE;

    // The piece is printed once for each clip rectangle, with the window letting through that
    // rectangle's part. Without such a clip the background serves as the only window; it is
    // already in page rows, which the flag tells SetLabelWindow.
    const bool enumerated = clip_ != nullptr && (clip_->iDComplexity == DC_RECT || clip_->iDComplexity == DC_COMPLEX);
    const std::vector<RECTL> windows = enumerated ? ClipRectangles() : std::vector<RECTL>{background_};
    for (const RECTL& window : windows) {
      if (!SetLabelWindow(window, enumerated)) return FALSE;
      for (std::size_t i = begin; i < end; ++i)
        if (!Label(run_.glyphs[i].ptl, CodeAt(i))) return FALSE;
    }
    return LeaveHpgl2(pdev_.channel, pdev_.remembered);
  }

  BOOL Label(POINTL p, uint32_t c) {
    // The soft-font form has no semicolon; the LM that follows ends the command.
    if (!Send(pdev_, resident_ ? "PA%d,%d;" : "PA%d,%d", {int32_t(p.x), int32_t(p.y + bandTop_)})) return FALSE;
    std::string bytes;
    if (resident_) {
      bytes = ResidentBytes(c);
    } else {
      const uint16_t code = PrintedCode(c);
      const bool wide = (slot_->flags & kBitmapSoftFont) == 0 && c >= 256;
      bytes = wide ? std::string{char(BYTE(code >> 8)), char(BYTE(code))} : std::string(1, char(BYTE(code)));
    }
    // Two-byte mode is on for this one label and switched off again, so the next single-byte label
    // is read correctly. The zero byte is added as a character because it would end a string
    // literal, and the label is sent by length for the same reason.
    std::string label;
    if (bytes.size() == 1)
      label = "LM0;LB" + bytes + "\x03;";
    else
      label = "LM1;LB" + bytes.substr(0, 2) + "LB" + '\0' + "\x03;LM0;";
    return SendBytes(pdev_, label.data(), label.size());
  }

  BOOL SetLabelWindow(RECTL window, bool enumerated) {
    if (enumerated) {
      window.top += bandTop_;
      window.bottom += bandTop_;
    }
    // The window is cut to the page before it is sent, so the command holds no coordinate beyond
    // the page's edges.
    const RECTL page = PageRect();
    const RECTL in{std::max(window.left, page.left), std::max(window.top, page.top), std::min(window.right, page.right),
                   std::min(window.bottom, page.bottom)};
    if (in.left < 0 || in.top < 0 || in.right < 0 || in.bottom < 0) return TRUE;
    char command[50];
    if (pcl::FormatPcl(command, sizeof command, "IW%l,%l,%l,%l;", {in.left, in.top, in.right, in.bottom}) <= 0)
      return FALSE;
    // Pieces and runs often share a window, so an unchanged one is not sent again.
    if (std::strcmp(command, pdev_.remembered.lastInputWindow) == 0) return TRUE;
    return pcl::WriteInputWindow(pdev_.channel, pdev_.remembered, command);
  }

  PclPdev& pdev_;
  FONTOBJ* font_;
  const IFIMETRICS* metrics_;
  pcl::GlyphRun run_;
  const WCHAR* text_ = nullptr;
  CLIPOBJ* clip_ = nullptr;
  // In page rows once Draw has added the band's top.
  RECTL background_{};
  LONG bandTop_ = 0;
  bool outlineAllowed_ = false, device_ = false, resident_ = false, vertical_ = false;
  bool clipByLabels_ = false, fixedPitchSelected_ = false, hasTransform_ = false;
  bool japanese_ = false, notInCp932_ = false;
  int japaneseRow_ = -1;
  ULONG foreground_ = 0;
  std::string faceName_, currentSoftFontName_;
  // Row in the table of resident faces, counted from 0; -1 when no face was substituted.
  int row_ = -1;
  // emHeight_ is in 256ths of a point, pitch_ in characters per inch.
  int32_t symbolSetValue_ = 0, emHeight_ = -1, pitch_ = 0;
  XFORML m_{1, 0, 0, 1, 0, 0};
  // Points into the device's table of downloaded fonts and is not owned; null while the run uses a
  // resident font, so soft-font code must check resident_ first.
  SoftFontSlot* slot_ = nullptr;
  std::vector<uint32_t> codes_;  // the codes of the piece being printed
  std::size_t pieceBegin_ = 0;
};

}  // namespace

// Font numbers start at 1 and index the table directly, so the highest valid number is fontCount
// itself. A bad number or unreadable metrics give an empty string, and the caller then selects by
// the attributes it appends.
std::string GetResidentSelectString(const PclPdev& pdev, int32_t fontNumber) {
  if (fontNumber < 1 || fontNumber > pdev.fontCount || pdev.fontTable == nullptr) return {};
  const pcl::ResidentFont& font = pdev.fontTable[fontNumber];
  pcl::FontMetrics metrics;
  if (font.metrics == nullptr || !pcl::ReadFontMetrics(std::span(font.metrics, font.metricsSize), metrics)) return {};
  // The typeface command ends in T, so a string such as one with 4148T is cut right after it and
  // the attributes can be appended. Without a T the first 20 characters are taken.
  const std::size_t t = metrics.selection.find('T');
  return std::string(t == std::string_view::npos ? metrics.selection.substr(0, 20)
                                                 : metrics.selection.substr(0, t + 1));
}

BOOL IsRedBlueSwap(XLATEOBJ* xlate, ULONG bitsPerPixel) {
  if (xlate == nullptr || (bitsPerPixel != 24 && bitsPerPixel != 32)) return FALSE;
  // Tests the translation with one pure colour at a time: red and blue must change places, green
  // must stay, and the top byte must vanish. Other depths are refused, since their pixels are not
  // plain colour bytes.
  return XLATEOBJ_iXlate(xlate, 0xFF) == 0xFF0000 && XLATEOBJ_iXlate(xlate, 0xFF00) == 0xFF00 &&
         XLATEOBJ_iXlate(xlate, 0xFF0000) == 0xFF && XLATEOBJ_iXlate(xlate, 0xFF000000) == 0;
}

BOOL TextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
             BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, MIX mix) {
  if (surface == nullptr || text == nullptr || font == nullptr) return FALSE;
  PclPdev* pdev = pcl::PdevOfSurface(surface);
  if (pdev == nullptr) return FALSE;
  const IFIMETRICS* metrics = FONTOBJ_pifi(font);
  if (metrics == nullptr) return FALSE;
  // The object lives for this call alone; what has to last between runs is kept in the device's
  // remembered state and its font slots.
  return TextRun(*pdev, font, metrics).Draw(surface, text, clip, extra, opaque, foreground, opaqueBrush, mix);
}

}  // namespace kodo5e
