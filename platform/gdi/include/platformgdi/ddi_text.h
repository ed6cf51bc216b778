#pragma once

// The text side of the driver contract: glyph sets, font and string objects' services and the
// engine's own text drawing. Included by ddi.h; drivers include ddi.h.
//
// - A realized TrueType font answers glyph handles equal to glyph indexes of its font file.
// - Glyph bits are rows of (cx + 7) / 8 bytes, top-down, most significant bit first, 1 = ink; a
//   glyph without ink is a blank 1 x 1 bitmap. Glyph paths are 28.4 device coordinates relative to
//   the glyph's origin on the baseline, every figure closed.
// - Everything a service hands out (glyph data, bits, paths, glyph positions) belongs to the font
//   or string object and stays valid until that object is released.

// A run of consecutive Unicode characters and their glyph handles.
struct WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
};

struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;  // GS_*
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
};

inline constexpr FLONG GS_UNICODE_HANDLES = 0x1;
inline constexpr FLONG GS_8BIT_HANDLES = 0x2;
inline constexpr FLONG GS_16BIT_HANDLES = 0x4;

// Simulations of a realization whose face has no file of that style.
inline constexpr FLONG FO_SIM_BOLD = 0x00002000;
inline constexpr FLONG FO_SIM_ITALIC = 0x00004000;

// IFIMETRICS flInfo bits.
inline constexpr FLONG FM_INFO_TECH_TRUETYPE = 0x00000001;
inline constexpr FLONG FM_INFO_TECH_BITMAP = 0x00000002;
inline constexpr FLONG FM_INFO_TECH_OUTLINE_NOT_TRUETYPE = 0x00000008;
inline constexpr FLONG FM_INFO_ARB_XFORMS = 0x00000010;
inline constexpr FLONG FM_INFO_1BPP = 0x00000020;
inline constexpr FLONG FM_INFO_CONSTANT_WIDTH = 0x00001000;
inline constexpr FLONG FM_INFO_NOT_CONTIGUOUS = 0x00002000;
inline constexpr FLONG FM_INFO_RETURNS_OUTLINES = 0x00008000;
inline constexpr FLONG FM_INFO_RETURNS_BITMAPS = 0x00020000;
inline constexpr FLONG FM_INFO_RIGHT_HANDED = 0x00080000;
inline constexpr FLONG FM_INFO_OPTICALLY_FIXED_PITCH = 0x00400000;
inline constexpr FLONG FM_INFO_TECH_CFF = 0x04000000;

// IFIMETRICS fsSelection bits.
inline constexpr USHORT FM_SEL_ITALIC = 0x0001;
inline constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
inline constexpr USHORT FM_SEL_NEGATIVE = 0x0004;
inline constexpr USHORT FM_SEL_OUTLINED = 0x0008;
inline constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
inline constexpr USHORT FM_SEL_BOLD = 0x0020;
inline constexpr USHORT FM_SEL_REGULAR = 0x0040;

inline constexpr ULONG DDI_ERROR = 0xFFFFFFFF;

// Font objects: the face's metrics, glyph data (FO_GLYPHBITS or FO_PATHOBJ, one glyph a call: the
// answer is 1 and *ppvGlyph a GLYPHDATA, 0 for a handle the font lacks), the notional-to-device
// transform, every glyph handle (phg null: the count), and the font file as it is mapped.
SUITE_EXPORT IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
SUITE_EXPORT ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
SUITE_EXPORT XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
SUITE_EXPORT ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg);
SUITE_EXPORT PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);

// String objects: the glyph positions in batches of at most 64 with their glyph definitions
// (bits or paths, as the font's glyph mode says). bEnum answers TRUE while more batches follow,
// FALSE with the last, DDI_ERROR when glyphs cannot be had.
SUITE_EXPORT void STROBJ_vEnumStart(STROBJ* pstro);
SUITE_EXPORT BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);

// A glyph set of cChars single- or double-byte codes from nFirstChar in a code page (0: the ANSI
// code page): glyph handle = code. One block of the platform's global memory, freed with
// GlobalFree by whoever holds it.
SUITE_EXPORT FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars);

// Draws a string of a TrueType font: the opaque rectangle with pboOpaque, the glyph bits with
// pboFore and the mix, then the extra rectangles (a list ended by an all-zero one). Device fonts
// are never drawn by the engine (FALSE).
SUITE_EXPORT BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                             RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);

using PFN_EngTextOut = decltype(&EngTextOut);

static_assert(sizeof(WCRUN) == 16 && sizeof(FD_GLYPHSET) == 32 && offsetof(FD_GLYPHSET, awcrun) == 16);
