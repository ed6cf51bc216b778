// Memory device contexts: a selected font realized at 96 dpi and a selected engine bitmap that
// text is drawn into through EngTextOut.
#include "platformgdi/memory_dc.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "font_realize.h"
#include "platform/error.h"

namespace platform::gdi {
namespace {

constexpr LONG kScreenDpi = 96;

struct Font {
  LOGFONTW lf{};
  bool stock = false;  // the default font every new context holds; never deleted
};

struct Dc {
  HSURF ownBitmap = nullptr;  // the 1 x 1 bitmap of a new context
  HSURF bitmap = nullptr;
  Font* font = nullptr;
  FONTOBJ* realized = nullptr;
  LOGFONTW realizedLf{};
};

struct Objects {
  std::mutex lock;
  std::unordered_map<HDC, std::unique_ptr<Dc>> dcs;
  std::unordered_map<HFONT, std::unique_ptr<Font>> fonts;
  Font* stock = nullptr;
};

Objects& TheObjects() {
  static auto* objects = [] {
    auto* o = new Objects();
    auto stock = std::make_unique<Font>();
    stock->stock = true;
    o->stock = stock.get();
    o->fonts.emplace(reinterpret_cast<HFONT>(stock.get()), std::move(stock));
    return o;
  }();
  return *objects;
}

// The context behind a handle (the caller holds the lock), or null with ERROR_INVALID_HANDLE.
Dc* FindDc(Objects& o, HDC hdc) {
  const auto found = o.dcs.find(hdc);
  if (found == o.dcs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found->second.get();
}

// The context's font, realized on first use after a change.
FONTOBJ* Realized(Dc& dc) {
  if (!dc.realized) {
    dc.realizedLf = dc.font->lf;
    dc.realized = RealizeFont(dc.realizedLf, FontTarget{kScreenDpi, kScreenDpi, nullptr});
  }
  return dc.realized;
}

void DropRealization(Dc& dc) {
  ReleaseFont(dc.realized);
  dc.realized = nullptr;
}

// The value of white and black in a surface's format.
ULONG White(const SURFOBJ* so) {
  switch (so->iBitmapFormat) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 15;
    case BMF_8BPP:
      return 255;
    case BMF_16BPP:
      return 0x7FFF;
    default:
      return 0xFFFFFF;
  }
}

// Underline and strike-out bars of a horizontal run from the baseline origin.
std::vector<RECTL> Decorations(const LOGFONTW& lf, FONTOBJ* pfo, POINTL origin, LONG advance) {
  std::vector<RECTL> bars;
  const IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
  Realization* r = RealizationOf(pfo);
  if (!ifi || !r || advance <= 0 || r->escapement != 0) return bars;
  const double scale = r->emPixels / ifi->fwdUnitsPerEm;
  auto bar = [&](FWORD position, FWORD size) {
    const LONG thickness = std::max<LONG>(1, LONG(std::lround(size * scale)));
    const LONG top = origin.y - LONG(std::lround(position * scale)) - thickness / 2;
    bars.push_back({origin.x, top, origin.x + advance, top + thickness});
  };
  if (lf.lfUnderline) bar(ifi->fwdUnderscorePosition, ifi->fwdUnderscoreSize);
  if (lf.lfStrikeOut) bar(ifi->fwdStrikeoutPosition, ifi->fwdStrikeoutSize);
  bars.push_back({0, 0, 0, 0});
  return bars;
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto dc = std::make_unique<Dc>();
  dc->ownBitmap = EngCreateBitmap({1, 1}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (!dc->ownBitmap) return nullptr;
  dc->bitmap = dc->ownBitmap;
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  dc->font = o.stock;
  HDC handle = reinterpret_cast<HDC>(dc.get());
  o.dcs.emplace(handle, std::move(dc));
  return handle;
}

BOOL DeleteDC(HDC hdc) {
  std::unique_ptr<Dc> dc;
  {
    Objects& o = TheObjects();
    std::lock_guard guard(o.lock);
    if (!FindDc(o, hdc)) return FALSE;
    dc = std::move(o.dcs[hdc]);
    o.dcs.erase(hdc);
  }
  DropRealization(*dc);
  EngDeleteSurface(dc->ownBitmap);
  return TRUE;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (lf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_unique<Font>();
  font->lf = *lf;
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  HFONT handle = reinterpret_cast<HFONT>(font.get());
  o.fonts.emplace(handle, std::move(font));
  return handle;
}

BOOL DeleteObject(HGDIOBJ object) {
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  const auto found = o.fonts.find(static_cast<HFONT>(object));
  if (found == o.fonts.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (found->second->stock) return TRUE;
  for (const auto& [handle, dc] : o.dcs)
    if (dc->font == found->second.get()) return FALSE;  // still selected
  o.fonts.erase(found);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  Dc* dc = FindDc(o, hdc);
  if (!dc) return nullptr;
  if (const auto font = o.fonts.find(static_cast<HFONT>(object)); font != o.fonts.end()) {
    Font* previous = dc->font;
    dc->font = font->second.get();
    DropRealization(*dc);
    return previous;
  }
  if (SURFOBJ* so = EngLockSurface(static_cast<HSURF>(object))) {
    EngUnlockSurface(so);
    HSURF previous = dc->bitmap;
    dc->bitmap = static_cast<HSURF>(object);
    return previous;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

FONTOBJ* SelectedFontObject(HDC hdc) {
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  Dc* dc = FindDc(o, hdc);
  return dc ? Realized(*dc) : nullptr;
}

BOOL ExtTextOutW(HDC hdc, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  Dc* dc = FindDc(o, hdc);
  if (!dc || (text == nullptr && count != 0)) return FALSE;
  FONTOBJ* pfo = Realized(*dc);
  SURFOBJ* pso = EngLockSurface(dc->bitmap);
  if (!pfo || !pso) return FALSE;
  Realization* r = RealizationOf(pfo);
  const POINTL origin{DeviceCoordinate(x + r->Ascent() * std::sin(r->escapement)),
                      DeviceCoordinate(y + r->Ascent() * std::cos(r->escapement))};
  STROBJ* pstro = CreateString(pfo, origin, text, count, dx);
  BOOL ok = FALSE;
  if (pstro) {
    BRUSHOBJ* fore = CreateSolidBrush(pso, 0);
    BRUSHOBJ* back = CreateSolidBrush(pso, White(pso));
    CLIPOBJ* clip = EngCreateClip();
    if (rect && (options & ETO_CLIPPED))
      SetClipRectangles(clip, {*rect});
    else
      SetClipTrivial(clip, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
    RECTL opaque = rect ? *rect : RECTL{};
    double advance = 0;
    for (UINT i = 0; dx && i < count; ++i) advance += dx[i];
    if (!dx) advance = MeasureString(pfo, text, count).advance;
    auto extra = Decorations(dc->realizedLf, pfo, origin, DeviceCoordinate(advance));
    POINTL brushOrigin{0, 0};
    ok = EngTextOut(pso, pstro, pfo, clip, extra.size() > 1 ? extra.data() : nullptr,
                    (rect && (options & ETO_OPAQUE)) ? &opaque : nullptr, fore, back, &brushOrigin,
                    R2_COPYPEN | R2_COPYPEN << 8);
    EngDeleteClip(clip);
    DeleteBrush(back);
    DeleteBrush(fore);
    DeleteString(pstro);
  }
  EngUnlockSurface(pso);
  return ok;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, INT count, SIZE* size) {
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  Dc* dc = FindDc(o, hdc);
  if (!dc || size == nullptr || count < 0 || (text == nullptr && count != 0)) return FALSE;
  const TextExtent extent = MeasureString(Realized(*dc), text, ULONG(count));
  *size = {extent.advance, extent.ascent + extent.descent};
  return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  Dc* dc = FindDc(o, hdc);
  return dc && tm && FontTextMetrics(Realized(*dc), dc->realizedLf, *tm) ? TRUE : FALSE;
}

UINT GetOutlineTextMetricsW(HDC hdc, UINT size, OUTLINETEXTMETRICW* otm) {
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  Dc* dc = FindDc(o, hdc);
  return dc ? FontOutlineMetrics(Realized(*dc), dc->realizedLf, size, otm) : 0;
}

DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, PVOID buffer, DWORD size) {
  Objects& o = TheObjects();
  std::lock_guard guard(o.lock);
  Dc* dc = FindDc(o, hdc);
  return dc ? FontData(Realized(*dc), table, offset, buffer, size) : GDI_ERROR;
}

}  // namespace platform::gdi
