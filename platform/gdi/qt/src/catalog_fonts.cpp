/*
 * Walks the engine's catalog, adds each readable font file to Qt's database and, where a face's
 * catalog name differs from its family name, maps one to the other by a QFont substitution. The
 * lock and the set of added paths are static, so repeated calls share them.
 */
#include "platformgdi_qt/catalog_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <mutex>
#include <set>

#include "platformgdi/fonts.h"

namespace platform::gdi::qt {

int RegisterCatalogFonts() {
  static std::mutex lock;
  static std::set<std::filesystem::path> registered;
  std::lock_guard guard(lock);
  int known = 0;
  for (const CatalogFace& face : CatalogFaces()) {
    QString family;
    for (const CatalogFont& font : face.styles) {
      if (font.family.empty()) continue;  // a file FreeType cannot read; the engine refuses it too
      if (!registered.contains(font.file) && QFontDatabase::addApplicationFont(QString::fromStdString(font.file.string())) >= 0)
        registered.insert(font.file);
      // The first registered file names the family; a later regular one replaces it.
      if (registered.contains(font.file) && (family.isEmpty() || (!font.bold && !font.italic)))
        family = QString::fromStdU16String(font.family);
    }
    if (family.isEmpty()) continue;
    const QString name = QString::fromStdU16String(face.name);
    if (name.compare(family, Qt::CaseInsensitive) != 0) {
      QFont::removeSubstitutions(name);
      QFont::insertSubstitution(name, family);
    }
    ++known;
  }
  return known;
}

}  // namespace platform::gdi::qt
