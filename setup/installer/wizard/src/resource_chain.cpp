/*
 * Loads bitmaps and converts Windows fonts and colours for Qt. Bitmaps are looked up through a
 * chain of modules that lists the current language's module, if there is one, ahead of the program
 * itself.
 */
#include "rollout_ui/resource_chain.h"

#include <array>

#include "platform/bitmap_resource.h"
#include "platform/font_conversion.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {

HMODULE CurrentLanguageModule() {
  const CRolloutApp* app = CRolloutApp::Current();
  return app != nullptr && app->GetDocument() != nullptr ? app->GetDocument()->Resources().Module() : nullptr;
}

QImage LoadInstallerBitmap(UINT id) {
  const HMODULE language = CurrentLanguageModule();
  if (language == nullptr) {
    const std::array<HMODULE, 1> chain{nullptr};
    return platform::gui::LoadBitmapResource(chain, id);
  }
  const std::array<HMODULE, 2> chain{language, nullptr};
  return platform::gui::LoadBitmapResource(chain, id);
}

QFont InstallerFont(const LOGFONTW& font) { return platform::gui::FontFromLogFont(font, 96); }

QColor ColorFromColorRef(DWORD colorRef) {
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red.
  return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// Works on a converted copy, so the caller's image is unchanged. Matching pixels become fully
// transparent; alpha is ignored in the comparison.
QImage WithColorKey(const QImage& image, DWORD colorRef) {
  QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = ColorFromColorRef(colorRef).rgb() & 0xFFFFFF;
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x) {
      if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
  }
  return keyed;
}

}  // namespace rollout
