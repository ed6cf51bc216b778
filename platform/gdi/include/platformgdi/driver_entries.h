#pragma once

// The entries of a printer graphics driver as the host calls them: the module's exports, found by
// name, and the signatures of the functions of its DRVENABLEDATA table, by index. A driver
// declares its own functions with these types so a wrong signature does not compile.
#include "platform/driver_file.h"
#include "platform/spooler_types.h"
#include "platformgdi/ddi.h"

// The engine version the host hands DrvEnableDriver.
inline constexpr ULONG DDI_DRIVER_VERSION_HOST = 0x30100;
// DrvQueryDriverInfo: is this a user-mode driver (a DWORD answer).
inline constexpr DWORD DRVQUERY_USERMODE = 1;
// DrvEndDoc flags.
inline constexpr FLONG ED_ABORTDOC = 1;

inline constexpr ULONG INDEX_DrvDisableDriver = 8;

// Module exports (DllMain: platform/driver_file.h).
using PFN_DrvEnableDriver = BOOL (*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvDisableDriver = void (*)();
using PFN_DrvQueryDriverInfo = BOOL (*)(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, DWORD* pcbNeeded);

// Table entries.
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                     ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                     LPWSTR pwszDeviceName, HANDLE hDriver);
using PFN_DrvCompletePDEV = void (*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvDisablePDEV = void (*)(DHPDEV dhpdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV dhpdev);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* pso, FLONG fl);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvStartBanding = BOOL (*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvNextBand = BOOL (*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvBitBlt = decltype(&EngBitBlt);
using PFN_DrvStretchBlt = decltype(&EngStretchBlt);
using PFN_DrvPaint = decltype(&EngPaint);
using PFN_DrvFillPath = decltype(&EngFillPath);
using PFN_DrvStrokePath = decltype(&EngStrokePath);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                          FLONG flOptions);
using PFN_DrvLineTo = BOOL (*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                               RECTL* prclBounds, MIX mix);
using PFN_DrvTextOut = BOOL (*)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
// A driver's own fonts: its record of a face (iFace 1 to DEVINFO cFonts), the face's glyph set
// (QFT_GLYPHSET) and a glyph's data in a realization (QFD_GLYPHANDBITMAP: FD_ERROR on failure);
// and how the engine is to hand it glyphs of a font (FO_GLYPHBITS or FO_PATHOBJ).
inline constexpr ULONG QFT_KERNPAIRS = 2;
inline constexpr ULONG QFT_GLYPHSET = 3;
inline constexpr ULONG QFD_GLYPHANDBITMAP = 1;
inline constexpr ULONG QFD_GLYPHANDOUTLINE = 2;
inline constexpr LONG FD_ERROR = -1;
using PFN_DrvQueryFont = IFIMETRICS* (*)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
using PFN_DrvQueryFontTree = PVOID (*)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
using PFN_DrvQueryFontData = LONG (*)(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                                      ULONG cjSize);
using PFN_DrvGetGlyphMode = ULONG (*)(DHPDEV dhpdev, FONTOBJ* pfo);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

// The queue's interface module (its configuration file) answers DeviceCapabilities (GDI_ERROR on failure).
using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                            DEVMODEW* pDevMode);
