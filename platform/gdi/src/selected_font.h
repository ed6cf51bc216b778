#pragma once

// A context's selected logical font and its realization for the device, made on first use after
// the font or the device changed.
#include "platformgdi/fonts.h"
#include <utility>

#include "platformgdi/printer_dc.h"

namespace platform::gdi {

class SelectedFont {
 public:
  SelectedFont() = default;
  ~SelectedFont() { ReleaseFont(realized_); }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

  void Select(const LOGFONTW& lf) {
    Drop();
    lf_ = lf;
  }
  // The device changed (a reset): the next use realizes the font again.
  void Drop() { ReleaseFont(std::exchange(realized_, nullptr)); }
  const LOGFONTW& Logical() const { return lf_; }
  FONTOBJ* Realized(const FontTarget& target) {
    if (realized_ == nullptr) realized_ = RealizeFont(lf_, target);
    if (realized_ == nullptr) throw DcError(ERROR_INVALID_HANDLE, "no face can be loaded");
    return realized_;
  }

 private:
  LOGFONTW lf_{};
  FONTOBJ* realized_ = nullptr;
};

}  // namespace platform::gdi
