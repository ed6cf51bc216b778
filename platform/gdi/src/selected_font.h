#pragma once

// A context's selected logical font and its realization for the device, made on first use after
// the font, its size in device units or the device changed. A page that recorded text keeps the
// realization it used alive after another font is selected.
#include <cstring>
#include <memory>

#include "platformgdi/fonts.h"
#include "platformgdi/printer_dc.h"

namespace platform::gdi {

using SharedFont = std::shared_ptr<FONTOBJ>;

class SelectedFont {
 public:
  void Select(const LOGFONTW& lf) {
    Drop();
    lf_ = lf;
  }
  // The device changed (a reset): the next use realizes the font again.
  void Drop() { realized_.reset(); }
  const LOGFONTW& Logical() const { return lf_; }
  // The realization of `device` (the selected font in device units; by default the font itself).
  const SharedFont& Realized(const FontTarget& target) { return Realized(target, lf_); }
  const SharedFont& Realized(const FontTarget& target, const LOGFONTW& device) {
    if (realized_ && std::memcmp(&device, &realizedLf_, sizeof device) == 0) return realized_;
    realized_.reset(RealizeFont(device, target), ReleaseFont);
    if (!realized_) throw DcError(ERROR_INVALID_HANDLE, "no face can be loaded");
    realizedLf_ = device;
    return realized_;
  }

 private:
  LOGFONTW lf_{};
  LOGFONTW realizedLf_{};
  SharedFont realized_;
};

}  // namespace platform::gdi
