// Memory device contexts: a selected font realized at 96 dpi and a selected engine bitmap that
// text is drawn into through EngTextOut.
#include "platformgdi/memory_dc.h"

#include <cmath>
#include <memory>
#include <new>

#include "colour.h"
#include "dc_table.h"
#include "font_realize.h"
#include "platform/export_guard.h"
#include "selected_font.h"
#include "text_run.h"
#include "platform/error.h"

namespace platform::gdi {
namespace {

constexpr LONG kScreenDpi = 96;

class MemoryDc final : public DeviceContext {
 public:
  // bitmap_ is initialized from ownBitmap_, so ownBitmap_ must stay declared before it. If
  // creation fails, the throw leaves nothing to delete.
  MemoryDc() : ownBitmap_(EngCreateBitmap({1, 1}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr)), bitmap_(ownBitmap_) {
    if (ownBitmap_ == nullptr) throw std::bad_alloc();
  }
  // Only the context's own bitmap is deleted; one selected later still belongs to whoever made it.
  ~MemoryDc() override { EngDeleteSurface(ownBitmap_); }
  HSURF OwnBitmap() const { return ownBitmap_; }

  // Locking serves only as a test that the handle names a surface. A failure throws before bitmap_
  // changes, so the earlier selection stays. The lock is not kept, which is why TextOut locks
  // again and may find the bitmap gone.
  void SelectBitmap(HSURF bitmap) override {
    SURFOBJ* so = EngLockSurface(bitmap);
    if (so == nullptr) throw DcError(ERROR_INVALID_HANDLE, "not a bitmap");
    EngUnlockSurface(so);
    bitmap_ = bitmap;
  }
  void SelectFont(const LOGFONTW& lf) override { font_.Select(lf); }
  FONTOBJ* Font() override { return font_.Realized(FontTarget{kScreenDpi, kScreenDpi, nullptr}).get(); }
  const LOGFONTW& LogFont() const override { return font_.Logical(); }
  void TextOut(INT x, INT y, UINT options, const RECTL* rect, const WCHAR* text, UINT count, const INT* dx) override;

 private:
  HSURF ownBitmap_ = nullptr;  // the 1 x 1 bitmap of a new context
  HSURF bitmap_ = nullptr;
  SelectedFont font_;
};

// A colour in the surface's format, under the format's default palette.
ULONG SurfaceColor(const SURFOBJ* so, COLORREF color) {
  // The mask drops the top byte of the COLORREF and leaves 0x00BBGGRR: 0x02FF0000 becomes
  // 0x00FF0000.
  return FromRgb(DefaultPalette(so->iBitmapFormat), color & 0xFFFFFF);
}

void MemoryDc::TextOut(INT x, INT y, UINT options, const RECTL* rect, const WCHAR* text, UINT count, const INT* dx) {
  // The font is realized before the surface is locked, so a throw from here leaves no lock behind.
  FONTOBJ* pfo = Font();
  SURFOBJ* pso = EngLockSurface(bitmap_);
  if (pso == nullptr) throw DcError(ERROR_INVALID_HANDLE, "the bitmap is gone");
  PlacedRun run = PlaceRun(pfo, font_.Logical(), x, y, text, count, dx);
  STROBJ* pstro = CreateString(pfo, run.origin, text, count, dx);
  bool ok = false;
  if (pstro) {
    BRUSHOBJ* fore = CreateSolidBrush(pso, SurfaceColor(pso, TextColor()));
    BRUSHOBJ* back = CreateSolidBrush(pso, SurfaceColor(pso, BkColor()));
    CLIPOBJ* clip = EngCreateClip();
    // The rectangle limits drawing only with ETO_CLIPPED; otherwise the clip is the whole surface.
    if (rect && (options & ETO_CLIPPED))
      SetClipRectangles(clip, {*rect});
    else
      SetClipTrivial(clip, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
    RECTL opaque = rect ? *rect : RECTL{};
    // EngTextOut gets the bars as a bare pointer without a count, so an all-zero rectangle marks
    // the end. With no bars the pointer is null instead.
    if (!run.bars.empty()) run.bars.push_back({0, 0, 0, 0});
    POINTL brushOrigin{0, 0};
    ok = EngTextOut(pso, pstro, pfo, clip, run.bars.empty() ? nullptr : run.bars.data(),
                    (rect && (options & ETO_OPAQUE)) ? &opaque : nullptr, fore, back, &brushOrigin,
                    R2_COPYPEN | R2_COPYPEN << 8) != FALSE;
    EngDeleteClip(clip);
    DeleteBrush(back);
    DeleteBrush(fore);
    DeleteString(pstro);
  }
  EngUnlockSurface(pso);
  // Thrown only after the objects are deleted and the surface is unlocked. A string object that
  // could not be created ends here too, since ok is still false.
  if (!ok) throw DcError(ERROR_INVALID_PARAMETER, "the text was not drawn");
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
  return GuardExport(
      [&] {
        if (hdc != nullptr) throw DcError(ERROR_INVALID_HANDLE, "only screen-compatible contexts are made");
        auto dc = std::make_unique<MemoryDc>();
        // The handle is read before the move, because dc is empty afterwards.
        HSURF bitmap = dc->OwnBitmap();
        return AddDc(std::move(dc), bitmap);
      },
      Failed(HDC(nullptr)));
}

}  // namespace platform::gdi
