// Whether the machine can show a string file's character set: fontconfig is asked for a font
// whose languages cover the character set's script.
#include <fontconfig/fontconfig.h>

#include <optional>

#include "lrc/charset_languages.h"
#include "lrc/lrc_file.h"

namespace lrc {
namespace {

// Whether some font has `language` (any font for nullptr); nullopt when fontconfig cannot answer.
std::optional<bool> AnyFontFor(FcConfig* config, const char* language) {
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  std::optional<bool> found;
  if (pattern && objects &&
      (!language || FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language)))) {
    if (FcFontSet* fonts = FcFontList(config, pattern, objects)) {
      found = fonts->nfont > 0;
      FcFontSetDestroy(fonts);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return found;
}

}  // namespace

bool IsCharsetFontInstalled(DWORD charset) {
  const CharsetLanguage* known = nullptr;
  for (const CharsetLanguage& entry : kCharsetLanguages)
    if (entry.charset == (charset & 0xFF)) known = &entry;

  // Where fontconfig cannot answer, nothing can be judged and the file is taken.
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return true;
  if (!known) return false;  // no font is made for a character set that does not exist
  return AnyFontFor(config, known->language).value_or(true);
}

}  // namespace lrc
