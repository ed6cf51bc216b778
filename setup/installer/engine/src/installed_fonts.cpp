/*
 * Lists the fonts known to fontconfig as Windows font records. ListFaces merges the fonts of a
 * family into one Face, collecting its weight, pitch and character sets, and Enumerate then hands
 * the visitor one record for each character set of each face. The list is built afresh on every
 * enumeration, so nothing is kept between calls.
 */
#include "rollout/installed_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "lrc/charset_languages.h"
#include "platform/text.h"

namespace rollout {
namespace {

constexpr int kNormalWeight = 400;
constexpr BYTE kOutStrokePrecision = 3;
constexpr BYTE kClipStrokePrecision = 2;
constexpr BYTE kDraftQuality = 1;

struct Face {
  int weight = 0;
  bool fixedPitch = false;
  std::set<BYTE> charsets;
};

// Family names compared as the wizard compares faces: without case.
struct NoCase {
  // Spellings that differ only in case share one map entry; the first one met supplies the name.
  bool operator()(const std::u16string& a, const std::u16string& b) const { return platform::CompareNoCase(a, b) < 0; }
};

std::map<std::u16string, Face, NoCase> ListFaces(FcConfig* config) {
  std::map<std::u16string, Face, NoCase> faces;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SPACING, FC_LANG, nullptr);
  // The empty pattern matches all fonts, and the object set limits each result to the four
  // properties read below.
  FcFontSet* fonts = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    const FcPattern* font = fonts->fonts[i];
    FcChar8* family = nullptr;
    FcLangSet* languages = nullptr;
    // The family and language pointers belong to the pattern, so they are used before the font set
    // is destroyed.
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch)
      continue;
    const std::u16string name = platform::Utf8ToWide(reinterpret_cast<const char*>(family));
    // The strict limit leaves room in lfFaceName for the terminator.
    if (name.empty() || name.size() >= std::size(LOGFONTW{}.lfFaceName)) continue;  // a face a record cannot name
    Face& face = faces[name];
    // Stays regular when the font gives no single weight.
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    const int windowsWeight = FcWeightToOpenType(weight);
    // The weight nearest to 400 wins and 0 means none yet: after 700, a font of 300 replaces it,
    // being 100 away instead of 300.
    if (face.weight == 0 || std::abs(windowsWeight - kNormalWeight) < std::abs(face.weight - kNormalWeight))
      face.weight = windowsWeight;
    int spacing = FC_PROPORTIONAL;
    // One font with fixed spacing is enough to mark the whole family.
    if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO)
      face.fixedPitch = true;
    for (const lrc::CharsetLanguage& entry : lrc::kCharsetLanguages)
      if (entry.language &&
          FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(entry.language)) == FcLangEqual)
        face.charsets.insert(entry.charset);
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return faces;
}

}  // namespace

bool FontconfigFonts::Available() const { return FcConfigGetCurrent() != nullptr; }

void FontconfigFonts::Enumerate(const std::function<bool(const LOGFONTW&)>& visit) const {
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return;
  for (const auto& [name, face] : ListFaces(config)) {
    for (const lrc::CharsetLanguage& entry : lrc::kCharsetLanguages) {
      // A face that covers none of the listed languages yields no record.
      if (!face.charsets.contains(entry.charset)) continue;
      LOGFONTW font{};
      font.lfWeight = face.weight;
      font.lfCharSet = entry.charset;
      font.lfOutPrecision = kOutStrokePrecision;
      font.lfClipPrecision = kClipStrokePrecision;
      font.lfQuality = kDraftQuality;
      font.lfPitchAndFamily = face.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH;
      std::copy(name.begin(), name.end(), font.lfFaceName);
      // A false answer from the visitor ends the whole enumeration, not just this face.
      if (!visit(font)) return;
    }
  }
}

}  // namespace rollout
