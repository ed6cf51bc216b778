#pragma once

// The handles of the Windows-name calls: device contexts of every kind and the objects selected
// into them, in one table (dc_objects.cpp). Each kind of context implements DeviceContext; the
// shared calls dispatch through it.
#include <memory>
#include <new>
#include <utility>
#include <variant>

#include "platform/export_guard.h"
#include "platformgdi/dc_objects.h"
#include "platformgdi/printer_dc.h"

namespace platform::gdi {

// An object an application creates and selects.
using GdiObject = std::variant<LogPen, LogBrush, LOGFONTW>;

class DeviceContext {
 public:
  virtual ~DeviceContext() = default;
  // A kind of object the context does not hold is refused.
  virtual void SelectPen(const LogPen&) { Refuse(); }
  virtual void SelectBrush(const LogBrush&) { Refuse(); }
  virtual void SelectBitmap(HSURF) { Refuse(); }
  virtual void SelectFont(const LOGFONTW& lf) = 0;
  // The selected font realized for the device, and the logical font it was made from.
  virtual FONTOBJ* Font() = 0;
  virtual const LOGFONTW& LogFont() const = 0;
  virtual void TextOut(INT x, INT y, UINT options, const RECTL* rect, const WCHAR* text, UINT count, const INT* dx) = 0;
  // The text and background colours of the text that follows; each Set answers the one replaced.
  virtual COLORREF SetTextColor(COLORREF color) { return std::exchange(textColor_, color); }
  virtual COLORREF SetBkColor(COLORREF color) { return std::exchange(bkColor_, color); }
  virtual COLORREF TextColor() const { return textColor_; }
  virtual COLORREF BkColor() const { return bkColor_; }

 private:
  [[noreturn]] static void Refuse() { throw DcError(ERROR_INVALID_HANDLE, "the context holds no such object"); }
  COLORREF textColor_ = 0x000000, bkColor_ = 0xFFFFFF;
};

// A new handle for a context; it holds the default font and `bitmap` (may be null).
HDC AddDc(std::unique_ptr<DeviceContext> dc, HGDIOBJ bitmap = nullptr);
// The context behind a handle, of kind T; DcError(ERROR_INVALID_HANDLE) for anything else.
DeviceContext& FindDc(HDC hdc);
template <class T>
T& FindDcOf(HDC hdc) {
  auto* dc = dynamic_cast<T*>(&FindDc(hdc));
  if (dc == nullptr) throw DcError(ERROR_INVALID_HANDLE, "not a context of this kind");
  return *dc;
}
HGDIOBJ AddObject(GdiObject object);

// The failure of every call: a DC error's own code, else out of memory or invalid parameter.
template <class Result>
auto Failed(Result result) {
  return [result]() noexcept {
    try {
      throw;
    } catch (const DcError& error) {
      SetLastError(error.Error());
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_OUTOFMEMORY);
    } catch (...) {
      SetLastError(ERROR_INVALID_PARAMETER);
    }
    return result;
  };
}

// A call answering TRUE, or FALSE with the thread's last error.
template <class Body>
BOOL Call(Body&& body) {
  return GuardExport(
      [&] {
        body();
        return TRUE;
      },
      Failed(FALSE));
}

}  // namespace platform::gdi
