#pragma once

// The Windows character sets, each with a language whose script it holds (fontconfig's language
// tags): what the string file checks ask fontconfig for, and how installed fonts are told the
// character sets they show.
#include "platform/types.h"

namespace lrc {

struct CharsetLanguage {
  BYTE charset;
  const char* language;  // nullptr: any installed font will do
};

inline constexpr CharsetLanguage kCharsetLanguages[] = {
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

}  // namespace lrc
