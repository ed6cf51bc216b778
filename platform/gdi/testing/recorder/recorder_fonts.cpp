/*
 * Builds one font metrics record per row of a constant table when a DeviceFontTable is
 * constructed, then answers lookups from those records. Faces are numbered from 1, and face n is
 * both kRows[n - 1] and records_[n - 1], so the two must keep the same order. Metrics hands out
 * pointers into records_, which does not change after construction, and Owns recognises those same
 * pointers later.
 */
#include "recorder_fonts.h"

#include <cstring>
#include <string>

#include "platform/global_memory.h"

namespace recorder {

namespace {

struct Row {
  const char16_t* face;
  FWORD width;  // every character's advance, in units of a 1000-unit em
  USHORT weight;
  BYTE pitchAndFamily;
};

constexpr Row kRows[] = {
    {u"Albertus Medium", 550, 500, VARIABLE_PITCH | FF_SWISS},
    {u"Albertus Extra Bold", 600, 800, VARIABLE_PITCH | FF_SWISS},
    {u"Courier", 600, 400, FIXED_PITCH | FF_MODERN},
};
constexpr FWORD kEm = 1000;
// Byte offset of the face name in a record. The struct is copied in first and the name after it,
// so the struct has to end at or before this offset or the name would overwrite its tail.
constexpr LONG kFaceOffset = 192;

std::vector<BYTE> Record(const Row& row) {
  const std::u16string face = row.face;
  // One extra character leaves room for the terminator: "Courier" has 7 characters, so its record
  // is 192 + 8 * 2 = 208 bytes.
  std::vector<BYTE> bytes(kFaceOffset + (face.size() + 1) * 2);
  IFIMETRICS ifi{};
  ifi.cjThis = ULONG(bytes.size());
  ifi.dpwszFamilyName = ifi.dpwszFaceName = kFaceOffset;
  ifi.dpwszStyleName = ifi.dpwszUniqueName = kFaceOffset - 2;  // an empty name just before the face
  ifi.jWinPitchAndFamily = row.pitchAndFamily;
  ifi.usWinWeight = row.weight;
  ifi.flInfo = FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE;
  // The low two bits hold the pitch and the rest the family, so the family is masked off before
  // comparing. Of the rows above, only Courier passes.
  if ((row.pitchAndFamily & 3) == FIXED_PITCH) ifi.flInfo |= FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH;
  ifi.fsType = 2;
  ifi.fwdUnitsPerEm = kEm;
  ifi.fwdWinAscender = ifi.fwdMacAscender = ifi.fwdTypoAscender = 800;
  ifi.fwdWinDescender = 200;
  // The Win descender is a positive distance below the baseline, while these two are signed
  // heights and so negative.
  ifi.fwdMacDescender = ifi.fwdTypoDescender = -200;
  ifi.fwdAveCharWidth = ifi.fwdMaxCharInc = row.width;
  ifi.fwdCapHeight = 700;
  ifi.fwdXHeight = 500;
  ifi.fwdUnderscoreSize = 50;
  ifi.fwdUnderscorePosition = -100;
  ifi.fwdStrikeoutSize = 50;
  ifi.fwdStrikeoutPosition = 250;
  ifi.chFirstChar = 32;
  ifi.chLastChar = 255;
  ifi.chDefaultChar = ifi.chBreakChar = 32;
  ifi.wcFirstChar = ifi.wcDefaultChar = ifi.wcBreakChar = 32;
  ifi.wcLastChar = 255;
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {600, 600};
  ifi.ptlCaret = {0, 1};
  ifi.rclFontBox = {0, 800, row.width, -200};
  std::memcpy(ifi.achVendId, "Unkn", 4);
  // Maps the weight to a PANOSE digit: 400 gives 5, 500 gives 6 and 800 gives 9.
  ifi.panose.bWeight = BYTE(row.weight / 100 + 1);
  std::memcpy(bytes.data(), &ifi, sizeof ifi);
  std::memcpy(bytes.data() + kFaceOffset, face.c_str(), (face.size() + 1) * 2);
  return bytes;
}

}  // namespace

// The glyph set starts at 32 and has 224 characters, so it ends at 255, matching the first and
// last characters in the records and the range Advance accepts.
DeviceFontTable::DeviceFontTable() : glyphSet_(EngComputeGlyphSet(0, 32, 224)) {
  for (const Row& row : kRows) records_.push_back(Record(row));
}

DeviceFontTable::~DeviceFontTable() { GlobalFree(glyphSet_); }

ULONG DeviceFontTable::Count() const { return ULONG(records_.size()); }

IFIMETRICS* DeviceFontTable::Metrics(ULONG iFace) {
  if (iFace == 0 || iFace > Count()) return nullptr;
  return reinterpret_cast<IFIMETRICS*>(records_[iFace - 1].data());
}

bool DeviceFontTable::Advance(FONTOBJ* pfo, HGLYPH hg, FIX& advance) {
  if (pfo == nullptr || pfo->iFace == 0 || pfo->iFace > Count() || hg < 32 || hg > 255) return false;
  XFORML xform{};
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  if (pxo == nullptr || XFORMOBJ_iGetXform(pxo, &xform) == DDI_ERROR) return false;
  // The row's width is in font units and eM11 scales it to pixels; times 16 makes it 28.4, and 0.5
  // rounds a positive result to nearest. Courier's 600 with eM11 = 0.05 is 30 pixels, stored as
  // 480.
  advance = FIX(kRows[pfo->iFace - 1].width * xform.eM11 * 16 + 0.5f);
  return true;
}

// Compares addresses, not contents, so a copy of a record is not recognised.
bool DeviceFontTable::Owns(const IFIMETRICS* ifi) const {
  for (const auto& record : records_)
    if (reinterpret_cast<const IFIMETRICS*>(record.data()) == ifi) return true;
  return false;
}

}  // namespace recorder
