#pragma once

// The driver contract of the graphics engine: the objects a printer graphics driver receives and
// the engine services it calls, with the names, numbers and 64-bit layouts drivers are written
// against. One engine state per process lives in platformgdi.so; drivers and the host link it.
//
// Conventions every service keeps:
// - A SURFOBJ is re-read on every call: a driver may rewrite pvBits, pvScan0, lDelta,
//   iBitmapFormat, iType and iUniq between calls, and the engine draws where they point.
// - Pixels of 24 and 32 bpp surfaces are PAL_BGR (blue in the low byte, 0x00RRGGBB), 16 bpp is
//   5-5-5, 1, 4 and 8 bpp are indexes; palette entries handed out are 0x00BBGGRR.
// - Surfaces, clips and paths built from a caller's numbers never make the engine read or write
//   outside a bitmap: geometry that does not fit, or sizes that overflow, are refused (FALSE/NULL
//   with ERROR_INVALID_PARAMETER).
#include "platform/export.h"
#include "platform/logfont.h"  // IWYU pragma: export
#include "platform/types.h"

#include <cstddef>

// Handles and scalar types.
using PVOID = void*;
using HSURF = struct HSURF__*;
using DHSURF = struct DHSURF__*;
using DHPDEV = struct DHPDEV__*;
using HDEV = struct HDEV__*;
using HBITMAP = HSURF;
using HPALETTE = struct HPALETTE__*;
using HGLYPH = ULONG_PTR;
using FLONG = ULONG;
using FIX = LONG;  // 28.4 fixed point
using FLOATL = float;
using ROP4 = ULONG;
using MIX = ULONG;
using FWORD = SHORT;
using PTRDIFF = LONG_PTR;
using PFN = LONG_PTR (*)();
using LDECI4 = LONG;

struct POINTL {
  LONG x;
  LONG y;
};
struct POINTFIX {
  FIX x;
  FIX y;
};
struct POINTE {
  FLOATL x;
  FLOATL y;
};
struct POINTQF {
  LONGLONG x;
  LONGLONG y;
};
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};
struct SIZEL {
  LONG cx;
  LONG cy;
};
using SIZE = SIZEL;
union FLOAT_LONG {
  FLOATL e;
  LONG l;
};
struct XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
};
struct FD_XFORM {
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
};

// --- Surfaces -----------------------------------------------------------------------------------

struct SURFOBJ {
  DHSURF dhsurf;        // the driver's handle of a device surface
  HSURF hsurf;          // the engine's handle
  DHPDEV dhpdev;        // the driver's PDEV, set by EngAssociateSurface
  HDEV hdev;            // the engine's device, set by EngAssociateSurface
  SIZEL sizlBitmap;     // size in pixels
  ULONG cjBits;         // bytes of the bits (0 when the engine does not know them)
  PVOID pvBits;         // the bits: the top row of a top-down bitmap, the bottom row of a bottom-up one
  PVOID pvScan0;        // the top row
  LONG lDelta;          // bytes from one row to the next, negative for bottom-up
  ULONG iUniq;          // changes whenever the surface is drawn on
  ULONG iBitmapFormat;  // BMF_*
  USHORT iType;         // STYPE_*
  USHORT fjBitmap;      // BMF_TOPDOWN ...
};

// The failure answer of calls that answer a count (DeviceCapabilities, GetFontData).
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

inline constexpr ULONG BMF_1BPP = 1;
inline constexpr ULONG BMF_4BPP = 2;
inline constexpr ULONG BMF_8BPP = 3;
inline constexpr ULONG BMF_16BPP = 4;
inline constexpr ULONG BMF_24BPP = 5;
inline constexpr ULONG BMF_32BPP = 6;
inline constexpr ULONG BMF_4RLE = 7;
inline constexpr ULONG BMF_8RLE = 8;
inline constexpr ULONG BMF_JPEG = 9;
inline constexpr ULONG BMF_PNG = 10;

inline constexpr FLONG BMF_TOPDOWN = 0x0001;
inline constexpr FLONG BMF_NOZEROINIT = 0x0002;
inline constexpr FLONG BMF_DONTCACHE = 0x0004;
inline constexpr FLONG BMF_USERMEM = 0x0008;

inline constexpr USHORT STYPE_BITMAP = 0;
inline constexpr USHORT STYPE_DEVICE = 1;
inline constexpr USHORT STYPE_DEVBITMAP = 3;

// Drawing calls a device surface hooks (EngAssociateSurface).
inline constexpr FLONG HOOK_BITBLT = 0x00000001;
inline constexpr FLONG HOOK_STRETCHBLT = 0x00000002;
inline constexpr FLONG HOOK_PLGBLT = 0x00000004;
inline constexpr FLONG HOOK_TEXTOUT = 0x00000008;
inline constexpr FLONG HOOK_PAINT = 0x00000010;
inline constexpr FLONG HOOK_STROKEPATH = 0x00000020;
inline constexpr FLONG HOOK_FILLPATH = 0x00000040;
inline constexpr FLONG HOOK_STROKEANDFILLPATH = 0x00000080;
inline constexpr FLONG HOOK_LINETO = 0x00000100;
inline constexpr FLONG HOOK_COPYBITS = 0x00000400;

// --- Clipping -----------------------------------------------------------------------------------

struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;    // bounds of the visible area (exclusive right and bottom)
  BYTE iDComplexity;  // DC_TRIVIAL, DC_RECT or DC_COMPLEX
  BYTE iFComplexity;  // FC_RECT, FC_RECT4 or FC_COMPLEX
  BYTE iMode;         // TC_RECTANGLES
  BYTE fjOptions;
};

inline constexpr BYTE DC_TRIVIAL = 0;
inline constexpr BYTE DC_RECT = 1;
inline constexpr BYTE DC_COMPLEX = 3;
inline constexpr BYTE FC_RECT = 1;
inline constexpr BYTE FC_RECT4 = 2;
inline constexpr BYTE FC_COMPLEX = 3;
inline constexpr BYTE TC_RECTANGLES = 0;
inline constexpr BYTE TC_PATHOBJ = 2;
inline constexpr BYTE OC_BANK_CLIP = 1;
inline constexpr ULONG CT_RECTANGLES = 0;
// Enumeration directions of CLIPOBJ_cEnumStart.
inline constexpr ULONG CD_RIGHTDOWN = 0;
inline constexpr ULONG CD_LEFTDOWN = 1;
inline constexpr ULONG CD_RIGHTUP = 2;
inline constexpr ULONG CD_LEFTUP = 3;
inline constexpr ULONG CD_ANY = 4;

// What CLIPOBJ_bEnum writes: a count, then that many rectangles.
struct ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
};

// --- Brushes, colours, transforms ------------------------------------------------------------------

struct BRUSHOBJ {
  ULONG iSolidColor;  // the colour in the target's format, or 0xFFFFFFFF for a pattern brush
  PVOID pvRbrush;     // the driver's realization, once made
  FLONG flColorType;
};

inline constexpr FLONG BR_DEVICE_ICM = 0x01;
inline constexpr FLONG BR_HOST_ICM = 0x02;
inline constexpr FLONG BR_CMYKCOLOR = 0x04;

// The six hatches (iHatch of DrvRealizeBrush).
inline constexpr ULONG HS_HORIZONTAL = 0;
inline constexpr ULONG HS_VERTICAL = 1;
inline constexpr ULONG HS_FDIAGONAL = 2;
inline constexpr ULONG HS_BDIAGONAL = 3;
inline constexpr ULONG HS_CROSS = 4;
inline constexpr ULONG HS_DIAGCROSS = 5;
inline constexpr ULONG HS_DDI_MAX = 6;

struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;  // XO_*
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;   // entries of pulXlate
  ULONG* pulXlate;  // source index to target index, for indexed sources
};

inline constexpr FLONG XO_TRIVIAL = 0x01;
inline constexpr FLONG XO_TABLE = 0x02;
inline constexpr FLONG XO_TO_MONO = 0x04;
inline constexpr FLONG XO_FROM_CMYK = 0x08;
inline constexpr ULONG XO_SRCPALETTE = 1;
inline constexpr ULONG XO_DESTPALETTE = 2;
inline constexpr ULONG XO_DESTDCPALETTE = 3;

inline constexpr ULONG PAL_INDEXED = 0x01;
inline constexpr ULONG PAL_BITFIELDS = 0x02;
inline constexpr ULONG PAL_RGB = 0x04;
inline constexpr ULONG PAL_BGR = 0x08;

struct XFORMOBJ {
  ULONG ulReserved;
};

inline constexpr ULONG GX_IDENTITY = 0;
inline constexpr ULONG GX_OFFSET = 1;
inline constexpr ULONG GX_SCALE = 2;
inline constexpr ULONG GX_GENERAL = 3;
inline constexpr ULONG XF_LTOL = 0;
inline constexpr ULONG XF_INV_LTOL = 1;
inline constexpr ULONG XF_LTOFX = 2;
inline constexpr ULONG XF_INV_FXTOL = 3;

struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};

// Stretching modes of EngStretchBlt.
inline constexpr ULONG BLACKONWHITE = 1;
inline constexpr ULONG WHITEONBLACK = 2;
inline constexpr ULONG COLORONCOLOR = 3;
inline constexpr ULONG HALFTONE = 4;

// Mixes: the foreground ROP2 in the low byte, the background one in the next.
inline constexpr ULONG R2_BLACK = 1;
inline constexpr ULONG R2_NOTMERGEPEN = 2;
inline constexpr ULONG R2_MASKNOTPEN = 3;
inline constexpr ULONG R2_NOTCOPYPEN = 4;
inline constexpr ULONG R2_MASKPENNOT = 5;
inline constexpr ULONG R2_NOT = 6;
inline constexpr ULONG R2_XORPEN = 7;
inline constexpr ULONG R2_NOTMASKPEN = 8;
inline constexpr ULONG R2_MASKPEN = 9;
inline constexpr ULONG R2_NOTXORPEN = 10;
inline constexpr ULONG R2_NOP = 11;
inline constexpr ULONG R2_MERGENOTPEN = 12;
inline constexpr ULONG R2_COPYPEN = 13;
inline constexpr ULONG R2_MERGEPENNOT = 14;
inline constexpr ULONG R2_MERGEPEN = 15;
inline constexpr ULONG R2_WHITE = 16;

// ROP4: the foreground ROP3 in the low byte, the background ROP3 in the next; where a mask bit is
// 1 the foreground applies. Common ROP3 codes:
inline constexpr ULONG ROP3_SRCCOPY = 0xCC;
inline constexpr ULONG ROP3_PATCOPY = 0xF0;
inline constexpr ULONG ROP3_DSTINVERT = 0x55;
inline constexpr ULONG ROP3_NOP = 0xAA;

// --- Paths and lines ----------------------------------------------------------------------------------

struct PATHOBJ {
  FLONG fl;       // PO_*
  ULONG cCurves;  // lines and Bezier curves of the path
};

inline constexpr FLONG PO_BEZIERS = 0x01;
inline constexpr FLONG PO_ELLIPSE = 0x02;
inline constexpr FLONG PO_ALL_INTEGERS = 0x04;
inline constexpr FLONG PO_ENUM_AS_INTEGERS = 0x08;

// One batch of PATHOBJ_bEnum: points of one kind of segment.
struct PATHDATA {
  FLONG flags;  // PD_*
  ULONG count;
  POINTFIX* pptfx;
};

inline constexpr FLONG PD_BEGINSUBPATH = 0x01;
inline constexpr FLONG PD_ENDSUBPATH = 0x02;
inline constexpr FLONG PD_RESETSTYLE = 0x04;
inline constexpr FLONG PD_CLOSEFIGURE = 0x08;
inline constexpr FLONG PD_BEZIERS = 0x10;

inline constexpr FLONG FP_ALTERNATEMODE = 1;
inline constexpr FLONG FP_WINDINGMODE = 2;

struct LINEATTRS {
  FLONG fl;  // LA_*
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;  // geometric: world units (float); cosmetic: pixels (LONG, 1)
  FLOATL eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;  // dash and gap lengths, alternately, starting with a dash
  FLOAT_LONG elStyleState;
};

inline constexpr FLONG LA_GEOMETRIC = 0x01;
inline constexpr FLONG LA_ALTERNATE = 0x02;
inline constexpr FLONG LA_STARTGAP = 0x04;
inline constexpr FLONG LA_STYLED = 0x08;
inline constexpr ULONG JOIN_ROUND = 0;
inline constexpr ULONG JOIN_BEVEL = 1;
inline constexpr ULONG JOIN_MITER = 2;
inline constexpr ULONG ENDCAP_ROUND = 0;
inline constexpr ULONG ENDCAP_SQUARE = 1;
inline constexpr ULONG ENDCAP_BUTT = 2;

// --- Fonts and strings (services filled in by the text support) ------------------------------------

struct GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[1];  // rows of 1-bit pixels, each padded to a byte
};

union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};

struct GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
};

struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
};

struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;  // FO_TYPE_*
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
};

inline constexpr FLONG FO_TYPE_RASTER = 0x1;
inline constexpr FLONG FO_TYPE_DEVICE = 0x2;
inline constexpr FLONG FO_TYPE_TRUETYPE = 0x4;
inline constexpr ULONG FO_GLYPHBITS = 1;
inline constexpr ULONG FO_PATHOBJ = 2;

struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;  // SO_*
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
};

inline constexpr FLONG SO_FLAG_DEFAULT_PLACEMENT = 0x00000001;
inline constexpr FLONG SO_HORIZONTAL = 0x00000002;
inline constexpr FLONG SO_VERTICAL = 0x00000004;
inline constexpr FLONG SO_REVERSED = 0x00000008;

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};

// Offsets are 32-bit and the record ends after its PANOSE, so the fixed part is 184 bytes and a
// driver's record with its names from byte 190 (an empty name, then the face name at 192) holds.
struct IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  LONG dpwszFamilyName;  // byte offsets from the record's start
  LONG dpwszStyleName;
  LONG dpwszFaceName;
  LONG dpwszUniqueName;
  LONG dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  LONG dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
};

// --- Device capabilities ----------------------------------------------------------------------------

struct CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
};

struct COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
};

struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};

inline constexpr ULONG DT_RASPRINTER = 2;

struct DEVINFO {
  FLONG flGraphicsCaps;  // GCAPS_*
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};

inline constexpr FLONG GCAPS_BEZIERS = 0x00000001;
inline constexpr FLONG GCAPS_GEOMETRICWIDE = 0x00000002;
inline constexpr FLONG GCAPS_ALTERNATEFILL = 0x00000004;
inline constexpr FLONG GCAPS_WINDINGFILL = 0x00000008;
inline constexpr FLONG GCAPS_HALFTONE = 0x00000010;
inline constexpr FLONG GCAPS_COLOR_DITHER = 0x00000020;
inline constexpr FLONG GCAPS_HORIZSTRIKE = 0x00000040;
inline constexpr FLONG GCAPS_VERTSTRIKE = 0x00000080;
inline constexpr FLONG GCAPS_OPAQUERECT = 0x00000100;
inline constexpr FLONG GCAPS_VECTORFONT = 0x00000200;
inline constexpr FLONG GCAPS_MONO_DITHER = 0x00000400;
inline constexpr FLONG GCAPS_ARBRUSHOPAQUE = 0x00008000;
inline constexpr FLONG GCAPS_HIGHRESTEXT = 0x00040000;
inline constexpr FLONG GCAPS_SCREENPRECISION = 0x20000000;
inline constexpr FLONG GCAPS_FONT_RASTERIZER = 0x40000000;

// A driver's entries: DrvEnableDriver fills DRVENABLEDATA with its table of {index, function}.
struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};

struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};

inline constexpr ULONG DDI_DRIVER_VERSION_NT5 = 0x20000;
inline constexpr ULONG DDI_DRIVER_VERSION_NT5_01 = 0x30000;

// Function indexes of the driver table.
inline constexpr ULONG INDEX_DrvEnablePDEV = 0;
inline constexpr ULONG INDEX_DrvCompletePDEV = 1;
inline constexpr ULONG INDEX_DrvDisablePDEV = 2;
inline constexpr ULONG INDEX_DrvEnableSurface = 3;
inline constexpr ULONG INDEX_DrvDisableSurface = 4;
inline constexpr ULONG INDEX_DrvResetPDEV = 7;
inline constexpr ULONG INDEX_DrvRealizeBrush = 12;
inline constexpr ULONG INDEX_DrvDitherColor = 13;
inline constexpr ULONG INDEX_DrvStrokePath = 14;
inline constexpr ULONG INDEX_DrvFillPath = 15;
inline constexpr ULONG INDEX_DrvStrokeAndFillPath = 16;
inline constexpr ULONG INDEX_DrvPaint = 17;
inline constexpr ULONG INDEX_DrvBitBlt = 18;
inline constexpr ULONG INDEX_DrvCopyBits = 19;
inline constexpr ULONG INDEX_DrvStretchBlt = 20;
inline constexpr ULONG INDEX_DrvSetPalette = 22;
inline constexpr ULONG INDEX_DrvTextOut = 23;
inline constexpr ULONG INDEX_DrvEscape = 24;
inline constexpr ULONG INDEX_DrvDrawEscape = 25;
inline constexpr ULONG INDEX_DrvQueryFont = 26;
inline constexpr ULONG INDEX_DrvQueryFontTree = 27;
inline constexpr ULONG INDEX_DrvQueryFontData = 28;
inline constexpr ULONG INDEX_DrvLineTo = 31;
inline constexpr ULONG INDEX_DrvSendPage = 32;
inline constexpr ULONG INDEX_DrvStartPage = 33;
inline constexpr ULONG INDEX_DrvEndDoc = 34;
inline constexpr ULONG INDEX_DrvStartDoc = 35;
inline constexpr ULONG INDEX_DrvGetGlyphMode = 37;
inline constexpr ULONG INDEX_DrvStartBanding = 57;
inline constexpr ULONG INDEX_DrvNextBand = 58;

// The driver entries the engine itself calls back.
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                 POINTL* pptlSrc);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                     XLATEOBJ* pxlo, ULONG iHatch);

// --- Engine services ---------------------------------------------------------------------------------

// Surfaces. A device surface has no bits until its driver gives it some (it may rewrite the
// SURFOBJ); engine drawing on a device surface without bits reads the rectangle back through the
// driver's DrvCopyBits and writes it back the same way. EngCreateBitmap takes the caller's bits
// (lWidth bytes a row) or allocates them, zeroed unless BMF_NOZEROINIT.
SUITE_EXPORT HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
SUITE_EXPORT BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
SUITE_EXPORT BOOL EngMarkBandingSurface(HSURF hsurf);
SUITE_EXPORT HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
SUITE_EXPORT SURFOBJ* EngLockSurface(HSURF hsurf);
SUITE_EXPORT void EngUnlockSurface(SURFOBJ* pso);
SUITE_EXPORT BOOL EngDeleteSurface(HSURF hsurf);
SUITE_EXPORT BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);
SUITE_EXPORT BOOL EngCheckAbort(SURFOBJ* pso);

// Palettes: PAL_INDEXED with cColors entries (0x00BBGGRR), PAL_RGB, PAL_BGR or PAL_BITFIELDS.
SUITE_EXPORT HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                       FLONG flBlue);
SUITE_EXPORT BOOL EngDeletePalette(HPALETTE hpal);

// Colour translation: a source colour (index or PAL_BGR value) to the target's format; the
// palette of either side as 0x00BBGGRR entries (with a null pPal: the count).
SUITE_EXPORT ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
SUITE_EXPORT ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);

// Raster operations.
SUITE_EXPORT BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                            ROP4 rop4);
SUITE_EXPORT BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                              POINTL* pptlSrc);
SUITE_EXPORT BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
SUITE_EXPORT BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                POINTL* pptlMask, ULONG iMode);

// Brushes: a driver's realization lives in memory the engine owns, freed with the brush.
SUITE_EXPORT PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
SUITE_EXPORT PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
SUITE_EXPORT ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);

// Clipping: CLIPOBJ_bEnum fills cj bytes with an ENUMRECTS of floor((cj - 4) / 16) rectangles at
// most and answers FALSE with the last batch.
SUITE_EXPORT CLIPOBJ* EngCreateClip();
SUITE_EXPORT void EngDeleteClip(CLIPOBJ* pco);
SUITE_EXPORT ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
SUITE_EXPORT BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
SUITE_EXPORT PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);

// Paths in 28.4 device coordinates.
SUITE_EXPORT PATHOBJ* EngCreatePath();
SUITE_EXPORT void EngDeletePath(PATHOBJ* ppo);
SUITE_EXPORT BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx);
SUITE_EXPORT BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
SUITE_EXPORT BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
SUITE_EXPORT BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo);
SUITE_EXPORT void PATHOBJ_vEnumStart(PATHOBJ* ppo);
SUITE_EXPORT BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
SUITE_EXPORT void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
SUITE_EXPORT BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                              FLONG flOptions);
SUITE_EXPORT BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);

// World-to-device transforms (geometric lines are widened in world space).
SUITE_EXPORT ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
SUITE_EXPORT BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

// Code pages: the platform's ANSI code page (1252 and 932 among them) and its OEM partner.
SUITE_EXPORT void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage);
SUITE_EXPORT void EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                         ULONG* BytesInUnicodeString, char* MultiByteString,
                                         ULONG BytesInMultiByteString);
SUITE_EXPORT void EngUnicodeToMultiByteN(char* MultiByteString, ULONG MaxBytesInMultiByteString,
                                         ULONG* BytesInMultiByteString, LPWSTR UnicodeString,
                                         ULONG BytesInUnicodeString);
SUITE_EXPORT INT EngWideCharToMultiByte(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                        LPSTR MultiByteString, INT BytesInMultiByteString);
SUITE_EXPORT INT EngMultiByteToWideChar(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                        LPSTR MultiByteString, INT BytesInMultiByteString);

using PFN_EngBitBlt = decltype(&EngBitBlt);
using PFN_EngCopyBits = decltype(&EngCopyBits);
using PFN_EngStretchBlt = decltype(&EngStretchBlt);
using PFN_EngStrokePath = decltype(&EngStrokePath);
using PFN_EngFillPath = decltype(&EngFillPath);

// 64-bit record layouts.
static_assert(sizeof(SURFOBJ) == 80 && offsetof(SURFOBJ, pvBits) == 48 && offsetof(SURFOBJ, iUniq) == 68);
static_assert(sizeof(CLIPOBJ) == 24 && offsetof(CLIPOBJ, iDComplexity) == 20);
static_assert(sizeof(BRUSHOBJ) == 24 && sizeof(XLATEOBJ) == 24 && sizeof(PATHOBJ) == 8);
static_assert(sizeof(PATHDATA) == 16 && sizeof(LINEATTRS) == 40);
static_assert(sizeof(GLYPHPOS) == 24 && sizeof(GLYPHDATA) == 72 && sizeof(GLYPHBITS) == 20);
static_assert(sizeof(FONTOBJ) == 64 && sizeof(STROBJ) == 48);
static_assert(sizeof(IFIMETRICS) == 184 && offsetof(IFIMETRICS, flInfo) == 48 &&
              offsetof(IFIMETRICS, rclFontBox) == 144 && offsetof(IFIMETRICS, panose) == 172);
static_assert(sizeof(COLORINFO) == 120 && sizeof(GDIINFO) == 320);
static_assert(sizeof(DEVINFO) == 312);
static_assert(sizeof(DRVENABLEDATA) == 16 && sizeof(DRVFN) == 16);

#include "platformgdi/ddi_text.h"  // IWYU pragma: export
