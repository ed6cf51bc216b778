// Loading a face: the file read whole, its tables checked by the engine's readers and its outlines
// by FreeType, so a file either side would refuse never reaches a realization.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>

#include "font_face.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace platform::gdi {

// Reads font files in two ways: one function asks FreeType only for a family name, the other
// builds the shared face that realizations draw from. LoadFace keeps the whole file in memory,
// runs the table reader over it, opens the same bytes in FreeType as a trial, then builds the
// IFIMETRICS from the parsed tables. Each FreeType library started here is ended in the same call,
// so no FreeType object outlives it.
std::u16string FontFileFamily(const std::filesystem::path& path, uint32_t index) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  std::u16string family;
  FT_Face ft = nullptr;
  if (FT_New_Face(library, path.c_str(), FT_Long(index), &ft) == 0) {
    if (ft->family_name != nullptr) family = Utf8ToWide(ft->family_name);
    FT_Done_Face(ft);
  }
  FT_Done_FreeType(library);
  return family;
}

std::shared_ptr<const Face> LoadFace(const std::u16string& name, bool bold, bool italic,
                                     const std::filesystem::path& path, uint32_t index) {
  std::string bytes;
  if (const auto error = ReadWholeFile(path, bytes)) throw sfnt::FontError("cannot be read: " + error.message());
  auto face = std::make_shared<Face>();
  face->name = name;
  face->bold = bold;
  face->italic = italic;
  face->path = path;
  face->index = index;
  face->file = std::make_shared<const std::vector<BYTE>>(bytes.begin(), bytes.end());
  // The table reader works on face->Bytes(), so the file must be stored first.
  face->tables = sfnt::ReadFace(face->Bytes(), index);

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw sfnt::FontError("FreeType cannot start");
  FT_Face ft = nullptr;
  const FT_Error error =
      FT_New_Memory_Face(library, face->file->data(), FT_Long(face->file->size()), FT_Long(index), &ft);
  const bool scalable = error == 0 && FT_IS_SCALABLE(ft);
  // Ending the library also closes the face opened from it, so the scalable flag is read before
  // this line.
  FT_Done_FreeType(library);
  if (error != 0) throw sfnt::FontError("FreeType refuses the font (error " + std::to_string(error) + ")");
  if (!scalable) throw sfnt::FontError("font has no outlines");

  std::u16string faceName = name;
  if (bold) faceName += u" Bold";
  if (italic) faceName += u" Italic";
  face->ifi = BuildIfiMetrics(face->tables, name, faceName);
  static std::atomic<ULONG_PTR> nextUniq{1};
  // Grows by one per loaded face, so loading one file twice gives two values.
  face->ttUniq = nextUniq++;
  return face;
}

}  // namespace platform::gdi
