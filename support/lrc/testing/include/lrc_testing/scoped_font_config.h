#pragma once

// Makes a font configuration of a test's choosing the process's current one, and puts the
// previous one back at the end of the scope.
#include <filesystem>
#include <initializer_list>
#include <utility>

struct _FcConfig;

namespace lrc_testing {

class ScopedFontConfig {
 public:
  // A configuration without any font.
  static ScopedFontConfig WithoutFonts();
  // A configuration holding one installed font file, found by family and style.
  static ScopedFontConfig WithInstalledFont(const char* family, const char* style);
  // The same with several installed fonts, each by family and style.
  static ScopedFontConfig WithInstalledFonts(std::initializer_list<std::pair<const char*, const char*>> fonts);

  ScopedFontConfig(ScopedFontConfig&& other) noexcept;
  ScopedFontConfig(const ScopedFontConfig&) = delete;
  ScopedFontConfig& operator=(const ScopedFontConfig&) = delete;
  ~ScopedFontConfig();

 private:
  explicit ScopedFontConfig(_FcConfig* config);
  _FcConfig* previous_;
  _FcConfig* config_;
};

}  // namespace lrc_testing
