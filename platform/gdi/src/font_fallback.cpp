// The last resort when the catalog's default face cannot be loaded: the file fontconfig matches
// for the default face's name on this machine.
#include <fontconfig/fontconfig.h>

#include "font_face.h"
#include "platform/text.h"

namespace platform::gdi {

// Asks fontconfig for the installed font closest to a family and style, and returns its file and
// face index. The configuration is loaded and destroyed within the call, so nothing is shared
// between calls. The match goes by nearness, so the file may belong to another family.
std::optional<std::pair<std::filesystem::path, uint32_t>> MatchSystemFont(const std::u16string& family, bool bold,
                                                                          bool italic) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return std::nullopt;
  std::optional<std::pair<std::filesystem::path, uint32_t>> found;
  FcPattern* pattern = FcPatternCreate();
  const std::string name = WideToUtf8(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // fontconfig needs the substitution rules and the defaults applied, in this order, before
  // FcFontMatch.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // The string belongs to the match pattern, so the path must copy it before that is
      // destroyed.
      found = std::make_pair(std::filesystem::path(reinterpret_cast<const char*>(file)), uint32_t(index));
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

}  // namespace platform::gdi
