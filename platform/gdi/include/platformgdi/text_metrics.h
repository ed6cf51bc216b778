#pragma once

// The application's text records (TEXTMETRICW, OUTLINETEXTMETRICW) and the answers of
// GetTextMetricsW, GetOutlineTextMetricsW and GetFontData for a realized font, which every device
// context (memory or printer) gives through its selected font.
#include "platformgdi/ddi.h"
#include "platformgdi/engine.h"

using COLORREF = DWORD;
using RECT = RECTL;
using POINT = POINTL;

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// The four name pointers hold byte offsets from the record's start to names that follow it.
struct OUTLINETEXTMETRICW {
  UINT otmSize;
  TEXTMETRICW otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  INT otmsCharSlopeRise;
  INT otmsCharSlopeRun;
  INT otmItalicAngle;
  UINT otmEMSquare;
  INT otmAscent;
  INT otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  INT otmMacAscent;
  INT otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  INT otmsStrikeoutPosition;
  INT otmsUnderscoreSize;
  INT otmsUnderscorePosition;
  LPSTR otmpFamilyName;
  LPSTR otmpFaceName;
  LPSTR otmpStyleName;
  LPSTR otmpFullName;
};

static_assert(sizeof(TEXTMETRICW) == 60 && offsetof(TEXTMETRICW, tmFirstChar) == 44);
static_assert(sizeof(OUTLINETEXTMETRICW) == 232 && offsetof(OUTLINETEXTMETRICW, otmfsSelection) == 76 &&
              offsetof(OUTLINETEXTMETRICW, otmEMSquare) == 96 && offsetof(OUTLINETEXTMETRICW, otmpFamilyName) == 200);

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable pitch, as Windows has it).
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr BYTE TMPF_DEVICE = 0x08;

namespace platform::gdi {

// `lf` is the logical font the realization was made from (underline, strike-out, italic).
PLATFORMGDI_API bool FontTextMetrics(FONTOBJ* pfo, const LOGFONTW& lf, TEXTMETRICW& tm);
// The size of the whole record with its names when `otm` is null; else fills at most `size`
// bytes and answers the bytes filled (0 when `size` is smaller than the fixed record).
PLATFORMGDI_API UINT FontOutlineMetrics(FONTOBJ* pfo, const LOGFONTW& lf, UINT size, OUTLINETEXTMETRICW* otm);
// A table of the font file by its tag as Windows passes it (the first character in the low byte),
// 0 for the whole face (from its table directory on); the bytes from `offset`, at most `size`.
// With a null buffer or size 0, the bytes there are. GDI_ERROR for a missing table, an offset past
// its end or a device font.
PLATFORMGDI_API DWORD FontData(FONTOBJ* pfo, DWORD table, DWORD offset, PVOID buffer, DWORD size);

}  // namespace platform::gdi
