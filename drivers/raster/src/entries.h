/*
 * Declares the functions that exports.cpp puts into the table DrvEnableDriver hands to the engine.
 * The engine enables a PDEV, completes it and enables its surface before drawing; a document then
 * runs from StartDoc through its pages to EndDoc, and the surface is disabled before the PDEV. A
 * signature must stay as the engine calls it: the table casts each function to a plain pointer, so
 * the compiler cannot catch a mismatch there.
 */
#pragma once

// The DDI entries of the driver, each with the engine's signature (platformgdi/driver_entries.h).
#include "platformgdi/driver_entries.h"

namespace qx71xpgd {

DHPDEV EnablePdev(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                  ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver);
void CompletePdev(DHPDEV dhpdev, HDEV hdev);
void DisablePdev(DHPDEV dhpdev);
HSURF EnableSurface(DHPDEV dhpdev);
void DisableSurface(DHPDEV dhpdev);
BOOL ResetPdev(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
// May be called again for the open job: the same id and printer pass, another pair fails with
// ERROR_BUSY.
BOOL StartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
// Takes the PDEV even from an aborted surface, so a cancelled job's state is still cleared; such a
// job ends with FALSE and ERROR_PRINT_CANCELLED.
BOOL EndDoc(SURFOBJ* pso, FLONG fl);
BOOL StartPage(SURFOBJ* pso);
BOOL SendPage(SURFOBJ* pso);
BOOL StartBanding(SURFOBJ* pso, POINTL* pptl);
BOOL NextBand(SURFOBJ* pso, POINTL* pptl);

BOOL CopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc);
BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                LINEATTRS* plineattrs, MIX mix);
BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
             BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
BOOL BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
            POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
BOOL StretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
// Answers DCR_HALFTONE for any colour and leaves `pul` unwritten.
ULONG DitherColor(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG* pul);
BOOL RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                  ULONG iHatch);
BOOL FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix, FLONG flOptions);
BOOL StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                       LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
ULONG Escape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
ULONG DrawEscape(SURFOBJ* pso, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID pvIn);
BOOL SetPalette(DHPDEV dhpdev, void* ppalo, FLONG fl, ULONG iStart, ULONG cColors);

}  // namespace qx71xpgd
