// The font catalog: fonts.ini under the platform root, its defaults, and the faces it names,
// loaded once each; refused files are remembered with their reason.
#include <map>
#include <mutex>

#include "font_face.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace platform::gdi {
namespace {

// Metric-compatible free faces for the common Windows faces, DejaVu as the default, and a CJK
// collection for the Japanese faces.
constexpr const char* kDefaultCatalog =
    "; Font catalog of the graphics engine: face [Bold] [Italic] = file[,collection index]\r\n"
    "[Fonts]\r\n"
    "Arial=/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf\r\n"
    "Arial Bold=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf\r\n"
    "Arial Italic=/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf\r\n"
    "Arial Bold Italic=/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf\r\n"
    "Times New Roman=/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf\r\n"
    "Times New Roman Bold=/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf\r\n"
    "Times New Roman Italic=/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf\r\n"
    "Times New Roman Bold Italic=/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf\r\n"
    "Courier New=/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf\r\n"
    "Courier New Bold=/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf\r\n"
    "Courier New Italic=/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf\r\n"
    "Courier New Bold Italic=/usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf\r\n"
    "DejaVu Sans=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\r\n"
    "DejaVu Sans Bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf\r\n"
    "MS Gothic=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc,5\r\n"
    "MS Gothic Bold=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc,5\r\n"
    "MS Mincho=/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc,0\r\n"
    "MS Mincho Bold=/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc,0\r\n"
    "[Settings]\r\n"
    "Default=DejaVu Sans\r\n";

struct Entry {
  std::u16string faceName;  // upper case, without the style
  bool bold = false, italic = false;
  std::filesystem::path path;
  uint32_t index = 0;
  std::shared_ptr<const Face> face;  // loaded on first use
  // Set when loading failed, so the file is not tried again until the catalog is reloaded.
  bool refused = false;
};

// One instance serves the process. `lock` guards all other fields; the public functions take it
// and the helpers expect it to be held.
struct Catalog {
  std::mutex lock;
  bool loaded = false;
  std::map<std::u16string, Entry> entries;            // upper-case "FACE", "FACE BOLD", ...
  std::map<std::u16string, std::u16string> spelling;  // upper-case face name to the catalog's own
  std::u16string defaultFace;
  // The key is bold * 2 + italic, so 3 is bold italic.
  std::map<int, std::shared_ptr<const Face>> system;  // fontconfig's default faces by style
  std::vector<std::string> errors;
};

// Never deleted, so it stays usable while other static objects are destroyed at exit. The language
// makes the first initialization thread-safe.
Catalog& TheCatalog() {
  static auto* catalog = new Catalog();
  return *catalog;
}

// The suffix order is fixed: a catalog line must name Bold before Italic for a lookup of both to
// find it.
std::u16string StyledKey(const std::u16string& name, bool bold, bool italic) {
  std::u16string key = ToUpper(name);
  if (bold) key += u" BOLD";
  if (italic) key += u" ITALIC";
  return key;
}

// Reads fonts.ini (written with the defaults when missing). Called under the lock.
void Load(Catalog& c) {
  if (c.loaded) return;
  // Set before the reading, so an unreadable file is not retried on each lookup; ReloadFontCatalog
  // clears it.
  c.loaded = true;
  const auto path = FontCatalogPath();
  std::error_code error;
  // The write may fail, for example in a read-only directory. The calls below then find no
  // entries, and the default name comes from their own argument.
  if (!std::filesystem::exists(path, error)) (void)WriteFileAtomically(path, kDefaultCatalog);
  const std::u16string file = Utf8ToWide(path.string());
  std::vector<WCHAR> list(1 << 16);
  const DWORD length = GetPrivateProfileSectionW(u"Fonts", list.data(), DWORD(list.size()), file.c_str());
  // The section arrives as strings each ended by a NUL, with an empty string after the last.
  for (std::size_t at = 0; at < length && list[at] != 0;) {
    const std::u16string line(list.data() + at);
    at += line.size() + 1;
    const auto equals = line.find(u'=');
    if (equals == std::u16string::npos) continue;
    std::u16string value = line.substr(equals + 1);
    Entry entry;
    // Only one to four digits after the last comma are a collection index: "x.ttc,5" gives index
    // 5. Otherwise the comma stays part of the path. The length limit also keeps stoul in range.
    const auto comma = value.rfind(u',');
    if (comma != std::u16string::npos) {
      const std::string digits = WideToUtf8(value.substr(comma + 1));
      if (!digits.empty() && digits.size() < 5 && digits.find_first_not_of("0123456789") == std::string::npos) {
        entry.index = uint32_t(std::stoul(digits));
        value.resize(comma);
      }
    }
    entry.path = WideToUtf8(value);
    std::u16string face = line.substr(0, equals);
    // Taken before the style is cut off, so "Arial Bold" is stored as "ARIAL BOLD" while its
    // faceName becomes "ARIAL".
    const std::u16string key = ToUpper(face);
    for (std::u16string_view style : {u" Italic", u" Bold"})
      if (face.size() > style.size() &&
          CompareNoCase(std::u16string_view(face).substr(face.size() - style.size()), style) == 0) {
        // Italic is tested first because it stands last: "Arial Bold Italic" becomes "Arial Bold",
        // then "Arial". The size test above keeps a face called just by a style word from ending
        // up empty.
        face.resize(face.size() - style.size());
        (style == u" Bold" ? entry.bold : entry.italic) = true;
      }
    entry.faceName = ToUpper(face);
    // emplace leaves an existing key alone, so the first of two lines differing only in case wins.
    // The same holds for the spelling.
    c.entries.emplace(key, std::move(entry));
    c.spelling.emplace(ToUpper(face), face);
  }
  // Room for 63 characters and the terminator; a longer default name is cut.
  WCHAR face[64] = {};
  GetPrivateProfileStringW(u"Settings", u"Default", u"DejaVu Sans", face, 64, file.c_str());
  c.defaultFace = face;
}

// The face of one key, loaded on first use. Called under the lock.
std::shared_ptr<const Face> FaceOf(Catalog& c, const std::u16string& name, bool bold, bool italic) {
  // Null means the style is not in the catalog or its file was refused; Choose treats both alike
  // and goes on to the next style.
  const auto found = c.entries.find(StyledKey(name, bold, italic));
  if (found == c.entries.end() || found->second.refused) return nullptr;
  Entry& entry = found->second;
  if (!entry.face) {
    const auto spelling = c.spelling.find(ToUpper(name));
    const std::u16string spelled = spelling == c.spelling.end() ? name : spelling->second;
    try {
      // Runs with the catalog locked, so two threads asking for the same face cannot load it
      // twice.
      entry.face = LoadFace(spelled, bold, italic, entry.path, entry.index);
    } catch (const sfnt::FontError& e) {
      // The failure is recorded once, with the face, path and reason, and does not reach the
      // caller as an exception.
      entry.refused = true;
      c.errors.push_back(WideToUtf8(spelled) + ": " + entry.path.string() + ": " + e.what());
    }
  }
  return entry.face;
}

// Returns the nearest style present, with flags for what must be simulated. If bold italic is
// asked and only the regular face loads, both flags are set. A real italic with simulated bold is
// preferred to a real bold with simulated italic.
FaceChoice Choose(Catalog& c, const std::u16string& name, bool bold, bool italic) {
  // The asked style, then the styles that leave out what is missing (simulated).
  const bool styles[4][2] = {{bold, italic}, {false, italic}, {bold, false}, {false, false}};
  for (const auto& s : styles) {
    if ((s[0] && !bold) || (s[1] && !italic)) continue;
    if (auto face = FaceOf(c, name, s[0], s[1])) {
      FLONG sims = 0;
      if (bold && !s[0]) sims |= FO_SIM_BOLD;
      if (italic && !s[1]) sims |= FO_SIM_ITALIC;
      return {std::move(face), sims};
    }
  }
  // An empty face tells the caller that no style of this name could be used.
  return {};
}

}  // namespace

std::filesystem::path FontCatalogPath() { return Root() / "fonts.ini"; }

// Nothing is read here; the next lookup does that. Faces already handed out live on through their
// shared pointers. The default name is kept until Load replaces it.
void ReloadFontCatalog() {
  Catalog& c = TheCatalog();
  std::lock_guard guard(c.lock);
  c.loaded = false;
  c.entries.clear();
  c.spelling.clear();
  c.system.clear();
  c.errors.clear();
}

// Returns a copy and does not load the catalog, so it tells only of faces that have been asked for
// since the last reload.
std::vector<std::string> FontCatalogErrors() {
  Catalog& c = TheCatalog();
  std::lock_guard guard(c.lock);
  return c.errors;
}

std::vector<CatalogFace> CatalogFaces() {
  std::vector<CatalogFace> faces;
  {
    // The lock covers only the copying of the entries. The family names are looked up afterwards
    // from the copies, so other threads need not wait for that.
    Catalog& c = TheCatalog();
    std::lock_guard guard(c.lock);
    Load(c);
    for (const auto& [upper, spelled] : c.spelling) {
      CatalogFace face{spelled, {}};
      // Gathers the styles of one face by comparing upper-case names, since the entries' keys
      // include the style.
      for (const auto& [key, entry] : c.entries)
        if (entry.faceName == upper) face.styles.push_back({entry.bold, entry.italic, entry.path, entry.index, {}});
      faces.push_back(std::move(face));
    }
  }
  for (CatalogFace& face : faces)
    for (CatalogFont& font : face.styles) font.family = FontFileFamily(font.file, font.index);
  return faces;
}

// Does not fall back to the default: an unknown name gives an empty choice, and the caller decides
// what to do.
FaceChoice FindCatalogFace(const std::u16string& name, bool bold, bool italic) {
  Catalog& c = TheCatalog();
  std::lock_guard guard(c.lock);
  Load(c);
  return Choose(c, name, bold, italic);
}

FaceChoice DefaultFace(bool bold, bool italic) {
  Catalog& c = TheCatalog();
  std::lock_guard guard(c.lock);
  Load(c);
  // The catalog's own default comes first, simulated styles included.
  if (FaceChoice choice = Choose(c, c.defaultFace, bold, italic); choice.face) return choice;
  // Only when the catalog cannot give its default face: what this machine has under that name.
  auto& system = c.system[int(bold) * 2 + int(italic)];
  // A face found earlier is reused. If nothing matched or the file was refused the slot stays
  // null, and the next call searches again.
  if (!system)
    if (const auto match = MatchSystemFont(c.defaultFace, bold, italic)) {
      try {
        system = LoadFace(c.defaultFace, bold, italic, match->first, match->second);
      } catch (const sfnt::FontError& e) {
        // The failure is noted instead of thrown, marked as coming from fontconfig and not from a
        // catalog line.
        c.errors.push_back("fontconfig: " + match->first.string() + ": " + e.what());
      }
    }
  // No simulation is asked for, as the match was made for the wanted style. The face can still be
  // null, so callers must check it.
  return {system, 0};
}

}  // namespace platform::gdi
