// Whether the machine can show a string file's character set: fontconfig is asked for a font
// whose languages cover the character set's script.
#include <fontconfig/fontconfig.h>

#include <optional>

#include "lrc/lrc_file.h"

namespace lrc {
namespace {

struct CharsetLanguage {
  BYTE charset;
  const char* language;  // nullptr: any installed font will do
};

// The Windows character sets, each with a language whose script it holds.
constexpr CharsetLanguage kCharsetLanguages[] = {
    {0, "en"},       // ANSI: Latin
    {1, nullptr},    // DEFAULT
    {2, nullptr},    // SYMBOL
    {77, nullptr},   // MAC
    {128, "ja"},     // SHIFTJIS
    {129, "ko"},     // HANGEUL
    {130, "ko"},     // JOHAB
    {134, "zh-cn"},  // GB2312
    {136, "zh-tw"},  // CHINESEBIG5
    {161, "el"},     // GREEK
    {162, "tr"},     // TURKISH
    {163, "vi"},     // VIETNAMESE
    {177, "he"},     // HEBREW
    {178, "ar"},     // ARABIC
    {186, "lt"},     // BALTIC
    {204, "ru"},     // RUSSIAN
    {222, "th"},     // THAI
    {238, "pl"},     // EASTEUROPE
    {255, nullptr},  // OEM
};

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
