// The one table of device contexts and objects, and the calls every context answers.
#include "platformgdi/dc_objects.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "dc_table.h"
#include "platformgdi/fonts.h"
#include "platform/export_guard.h"

namespace platform::gdi {
namespace {

// Indexes into DcEntry::selected; kSlots is the number of slots, not a slot.
enum Slot { kPen, kBrush, kFont, kBitmap, kSlots };

// One context with the handles selected into it. The entry's address is the HDC, so it is held by
// pointer and stays put when the map rehashes.
struct DcEntry {
  std::unique_ptr<DeviceContext> dc;
  // Null until something is selected, except for the font and bitmap, which AddDc fills in.
  // DeleteObject searches these to refuse an object still in use.
  HGDIOBJ selected[kSlots] = {};
};

struct Table {
  // Guards both maps and the selected handles. It is not recursive, so code running under it must
  // not call back into functions that take it.
  std::mutex lock;
  std::unordered_map<const void*, std::unique_ptr<DcEntry>> dcs;
  std::unordered_map<const void*, std::unique_ptr<GdiObject>> objects;
  HGDIOBJ stockFont = nullptr;  // every new context's font; never deleted
};

// Creates the table and its stock font on first use. The table is never freed, so destructors that
// run at exit can still reach it.
Table& TheTable() {
  static auto* table = [] {
    auto* t = new Table();
    auto stock = std::make_unique<GdiObject>(LOGFONTW{});
    t->stockFont = stock.get();
    t->objects.emplace(stock.get(), std::move(stock));
    return t;
  }();
  return *table;
}

// The throw becomes a failure result in the wrappers around the public calls.
[[noreturn]] void BadHandle() { throw DcError(ERROR_INVALID_HANDLE, "not a handle"); }

// The entry of a context; the caller holds the lock.
DcEntry& EntryOf(Table& t, HDC hdc) {
  const auto found = t.dcs.find(hdc);
  if (found == t.dcs.end()) BadHandle();
  return *found->second;
}

}  // namespace

// Takes ownership of the context and answers its handle. The bitmap is only recorded as selected,
// so that the first SelectObject of another one can return it.
HDC AddDc(std::unique_ptr<DeviceContext> dc, HGDIOBJ bitmap) {
  Table& t = TheTable();
  std::lock_guard guard(t.lock);
  auto entry = std::make_unique<DcEntry>();
  entry->dc = std::move(dc);
  entry->selected[kFont] = t.stockFont;
  entry->selected[kBitmap] = bitmap;
  // Read before the move below, which leaves entry empty.
  HDC handle = reinterpret_cast<HDC>(entry.get());
  t.dcs.emplace(handle, std::move(entry));
  return handle;
}

// The lock is released on return, so the reference holds only until DeleteDC is called for the
// same handle. Throws for an unknown handle.
DeviceContext& FindDc(HDC hdc) {
  Table& t = TheTable();
  std::lock_guard guard(t.lock);
  return *EntryOf(t, hdc).dc;
}

// The object's address is its handle, and the table owns it until DeleteObject.
HGDIOBJ AddObject(GdiObject object) {
  Table& t = TheTable();
  auto owned = std::make_unique<GdiObject>(std::move(object));
  std::lock_guard guard(t.lock);
  HGDIOBJ handle = owned.get();
  t.objects.emplace(handle, std::move(owned));
  return handle;
}

BOOL DeleteDC(HDC hdc) {
  return Call([&] {
    std::unique_ptr<DcEntry> entry;
    {
      Table& t = TheTable();
      std::lock_guard guard(t.lock);
      const auto found = t.dcs.find(hdc);
      if (found == t.dcs.end()) BadHandle();
      // Ownership leaves the map under the lock, so no later call can find the handle while the
      // context is being destroyed.
      entry = std::move(found->second);
      t.dcs.erase(found);
    }
    // A printer DC ends its driver's work here, outside the table's lock.
    entry.reset();
  });
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  return GuardExport(
      [&] {
        if (lf == nullptr) throw DcError(ERROR_INVALID_PARAMETER, "no logical font");
        return static_cast<HFONT>(AddObject(*lf));
      },
      Failed(HFONT(nullptr)));
}

// Tells the context about the object, then records it in the slot for its kind and answers the
// handle that was there. If the context throws, the slot keeps its old handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  return GuardExport(
      [&] {
        Table& t = TheTable();
        std::lock_guard guard(t.lock);
        DcEntry& entry = EntryOf(t, hdc);
        const auto found = t.objects.find(object);
        if (found == t.objects.end()) {
          // Not an object of the table: an engine bitmap, if the context takes one.
          if (object == nullptr) BadHandle();
          // This runs under the table's lock, as do the other Select calls below.
          entry.dc->SelectBitmap(static_cast<HSURF>(object));
          return std::exchange(entry.selected[kBitmap], object);
        }
        const GdiObject& selected = *found->second;
        Slot slot = kFont;
        if (const auto* pen = std::get_if<LogPen>(&selected)) {
          entry.dc->SelectPen(*pen);
          slot = kPen;
        } else if (const auto* brush = std::get_if<LogBrush>(&selected)) {
          entry.dc->SelectBrush(*brush);
          slot = kBrush;
        } else {
          entry.dc->SelectFont(std::get<LOGFONTW>(selected));
        }
        return std::exchange(entry.selected[slot], object);
      },
      Failed(HGDIOBJ(nullptr)));
}

// Refuses an object that is selected in any context, since its slot would be left with a dead
// handle. Engine bitmaps are not in the table and count as bad handles here.
BOOL DeleteObject(HGDIOBJ object) {
  return Call([&] {
    Table& t = TheTable();
    std::lock_guard guard(t.lock);
    const auto found = t.objects.find(object);
    if (found == t.objects.end()) BadHandle();
    // Every context starts with the stock font, so a request to delete it is accepted and ignored.
    if (object == t.stockFont) return;
    for (const auto& [handle, entry] : t.dcs)
      if (std::find(std::begin(entry->selected), std::end(entry->selected), object) != std::end(entry->selected))
        throw DcError(ERROR_BUSY, "the object is selected");
    t.objects.erase(found);
  });
}

BOOL ExtTextOutW(HDC hdc, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  return Call([&] {
    // Null text is allowed with a zero count, for calls that pass only a rectangle.
    if (text == nullptr && count != 0) throw DcError(ERROR_INVALID_PARAMETER, "no text");
    FindDc(hdc).TextOut(x, y, options, rect, text, count, dx);
  });
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return GuardExport([&] { return FindDc(hdc).SetTextColor(color); }, Failed(CLR_INVALID));
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  return GuardExport([&] { return FindDc(hdc).SetBkColor(color); }, Failed(CLR_INVALID));
}

COLORREF GetTextColor(HDC hdc) {
  return GuardExport([&] { return FindDc(hdc).TextColor(); }, Failed(CLR_INVALID));
}

COLORREF GetBkColor(HDC hdc) {
  return GuardExport([&] { return FindDc(hdc).BkColor(); }, Failed(CLR_INVALID));
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, INT count, SIZE* size) {
  return Call([&] {
    // A negative count must be caught here, before the cast to ULONG makes it huge.
    if (size == nullptr || count < 0 || (text == nullptr && count != 0))
      throw DcError(ERROR_INVALID_PARAMETER, "bad text");
    // The height is ascent plus descent: an ascent of 12 and a descent of 4 give 16, whatever the
    // text.
    const TextExtent extent = MeasureString(FindDc(hdc).Font(), text, ULONG(count));
    *size = {extent.advance, extent.ascent + extent.descent};
  });
}

// A null structure and a font that yields no metrics fail alike, with ERROR_INVALID_PARAMETER.
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  return Call([&] {
    DeviceContext& dc = FindDc(hdc);
    if (tm == nullptr || !FontTextMetrics(dc.Font(), dc.LogFont(), *tm))
      throw DcError(ERROR_INVALID_PARAMETER, "no metrics");
  });
}

UINT GetOutlineTextMetricsW(HDC hdc, UINT size, OUTLINETEXTMETRICW* otm) {
  return GuardExport(
      [&] {
        DeviceContext& dc = FindDc(hdc);
        return FontOutlineMetrics(dc.Font(), dc.LogFont(), size, otm);
      },
      Failed(UINT(0)));
}

// Fails with GDI_ERROR rather than 0, because 0 could be taken for a length.
DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, PVOID buffer, DWORD size) {
  return GuardExport([&] { return FontData(FindDc(hdc).Font(), table, offset, buffer, size); }, Failed(GDI_ERROR));
}

// The context keeps the font object; callers only borrow the pointer.
FONTOBJ* SelectedFontObject(HDC hdc) {
  return GuardExport([&] { return FindDc(hdc).Font(); }, Failed(static_cast<FONTOBJ*>(nullptr)));
}

}  // namespace platform::gdi
