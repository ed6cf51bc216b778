#pragma once

// Faces of the font catalog: each catalog entry's file read once, its tables checked, its
// IFIMETRICS built, shared by every realization of it.
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "font_sfnt.h"
#include "platformgdi/fonts.h"

namespace platform::gdi {

struct Face {
  std::u16string name;  // the catalog's face name
  bool bold = false;    // the style of the file
  bool italic = false;
  std::filesystem::path path;
  uint32_t index = 0;
  std::shared_ptr<const std::vector<BYTE>> file;  // the whole file (a collection whole)
  sfnt::FaceTables tables;
  std::vector<BYTE> ifi;  // IFIMETRICS with its names
  ULONG_PTR ttUniq = 0;
  sfnt::Bytes Bytes() const { return {file->data(), file->size()}; }
  const IFIMETRICS* Ifi() const { return reinterpret_cast<const IFIMETRICS*>(ifi.data()); }
};

struct FaceChoice {
  std::shared_ptr<const Face> face;
  FLONG simulations = 0;
};

// The catalog's face by name (case-insensitive) and style: the file of that style, else the
// nearest one with the missing style as simulation bits. Empty when the face is not in the
// catalog or its file was refused.
FaceChoice FindCatalogFace(const std::u16string& name, bool bold, bool italic);
// The default face in the asked style; empty only when the default face cannot be loaded.
FaceChoice DefaultFace(bool bold, bool italic);

// The file and face index fontconfig matches for a family on this machine, if any.
std::optional<std::pair<std::filesystem::path, uint32_t>> MatchSystemFont(const std::u16string& family, bool bold,
                                                                          bool italic);

// The family name a font file gives its face `index`; empty when FreeType cannot read it.
std::u16string FontFileFamily(const std::filesystem::path& path, uint32_t index);

// Reads and checks a face of a font file (tables and FreeType both must accept it). Throws
// sfnt::FontError with the reason.
std::shared_ptr<const Face> LoadFace(const std::u16string& name, bool bold, bool italic,
                                     const std::filesystem::path& path, uint32_t index);

// The IFIMETRICS of a face from its tables, with the face's names after the fixed part.
std::vector<BYTE> BuildIfiMetrics(const sfnt::FaceTables& tables, const std::u16string& family,
                                  const std::u16string& face);

}  // namespace platform::gdi
