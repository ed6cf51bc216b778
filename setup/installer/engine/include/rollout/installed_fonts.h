#pragma once

// The installed font faces as the wizard's font table asks for them: one record a face and
// character set it shows, in a stable order (faces by name, each face's character sets in the
// order of the Windows character set numbers' table).
#include <functional>

#include "platform/logfont.h"

namespace rollout {

class InstalledFonts {
 public:
  virtual ~InstalledFonts() = default;
  // False when there is no font service to ask (the missing screen device context).
  virtual bool Available() const = 0;
  // Calls `visit` for each face and character set until it answers false.
  virtual void Enumerate(const std::function<bool(const LOGFONTW&)>& visit) const = 0;
};

// Fontconfig's current configuration: each family with the character sets whose language it
// covers, its weight the one of its style nearest to normal.
class FontconfigFonts : public InstalledFonts {
 public:
  bool Available() const override;
  void Enumerate(const std::function<bool(const LOGFONTW&)>& visit) const override;
};

}  // namespace rollout
