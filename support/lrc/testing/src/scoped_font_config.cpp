/*
 * Swaps fontconfig's process-wide current configuration for the lifetime of an object. Font files
 * are looked up in the configuration that is current at the time, then added to a new, empty one.
 * Since the setting is shared by the whole process, nested scopes must end in reverse order of
 * their creation.
 */
#include "lrc_testing/scoped_font_config.h"

#include <fontconfig/fontconfig.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lrc_testing {
namespace {

std::string InstalledFontFile(const char* family, const char* style) {
  FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_STYLE, FcTypeString, style,
                                      static_cast<char*>(nullptr));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string file;
  FcChar8* name = nullptr;
  // The first match is taken. The name points into the font set, so it is copied before the set is
  // destroyed.
  if (fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &name) == FcResultMatch)
    file = reinterpret_cast<const char*>(name);
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (file.empty()) throw std::runtime_error(std::string("font not installed: ") + family + " " + style);
  return file;
}

}  // namespace

ScopedFontConfig ScopedFontConfig::WithoutFonts() { return ScopedFontConfig(FcConfigCreate()); }

ScopedFontConfig ScopedFontConfig::WithInstalledFont(const char* family, const char* style) {
  return WithInstalledFonts({{family, style}});
}

ScopedFontConfig ScopedFontConfig::WithInstalledFonts(
    std::initializer_list<std::pair<const char*, const char*>> fonts) {
  std::vector<std::string> files;
  // Every file is found before the configuration is created, so a font that is not installed
  // throws with nothing to release.
  for (const auto& [family, style] : fonts) files.push_back(InstalledFontFile(family, style));
  FcConfig* config = FcConfigCreate();
  for (const std::string& file : files) {
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
      FcConfigDestroy(config);
      throw std::runtime_error("cannot add font " + file);
    }
  }
  return ScopedFontConfig(config);
}

// Null asks for the current configuration; the reference keeps it alive once the switch below
// replaces it.
ScopedFontConfig::ScopedFontConfig(FcConfig* config) : previous_(FcConfigReference(nullptr)), config_(config) {
  if (!config_ || !FcConfigSetCurrent(config_)) throw std::runtime_error("cannot set the font configuration");
}

ScopedFontConfig::ScopedFontConfig(ScopedFontConfig&& other) noexcept
    : previous_(std::exchange(other.previous_, nullptr)), config_(std::exchange(other.config_, nullptr)) {}

ScopedFontConfig::~ScopedFontConfig() {
  // A moved-from object holds null here and must not restore anything.
  if (!config_) return;
  FcConfigSetCurrent(previous_);
  // Released only after it is current again.
  FcConfigDestroy(previous_);
  FcConfigDestroy(config_);
}

}  // namespace lrc_testing
