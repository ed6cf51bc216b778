/*
 * Turns the field objects of a document into a layout of sender, recipient and message entries,
 * with each object's rectangle scaled from page coordinates to the layout's own page size.
 * BuildFieldLayout walks the objects in document order and takes its keyword and alignment texts
 * from the small lookups above it. The template name comes from the document's path.
 */
#include "leafwright/field_layout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "leafwright/draw_doc.h"
#include "leafwright/resources.h"
#include "leafwright/texts.h"
#include "platform/text.h"

namespace leafwright {

namespace {

// Keywords of the field kinds 2 to 29.
constexpr std::array<std::u16string_view, 28> kKeywords{u"NAME",       u"COMPANY",  u"SECTION",         u"ZIPCODE",
                                                        u"ADDRESS",    u"",         u"TELEPHONENUMBER", u"FAXNUMBER",
                                                        u"SUBADDRESS", u"PASSWORD", u"MAILADDRESS",     u"",
                                                        u"NAME",       u"COMPANY",  u"SECTION",         u"ZIPCODE",
                                                        u"ADDRESS",    u"",         u"TELEPHONENUMBER", u"FAXNUMBER",
                                                        u"SUBADDRESS", u"PASSWORD", u"MAILADDRESS",     u"",
                                                        u"COMMENT",    u"SUBJECT",  u"PAGES",           u"TIMESTAMP"};

}  // namespace

// Kinds 14 to 25 repeat the keywords of 2 to 13, so the keyword alone does not tell sender from
// recipient. Kinds 7, 13, 19 and 25 are valid but have an empty keyword.
std::u16string_view FieldKeyword(std::int32_t kind) {
  if (!IsFieldKind(kind)) return {};
  return kKeywords[static_cast<std::size_t>(kind - kFirstFieldKind)];
}

std::u16string_view AlignmentKeyword(std::int32_t alignment) {
  if (alignment == 2) return u"CENTER";
  if (alignment == 3) return u"RIGHT";
  return u"LEFT";
}

// Cuts at the first dot, so "forms/cover.v2.dat" gives "cover". Both slash styles count as
// separators, and an empty path gives the untitled text.
std::u16string TemplateNameOfPath(std::string_view path) {
  if (path.empty()) return platform::Utf8ToWide(BuiltInText(resources::kIdsUntitled));
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  return platform::Utf8ToWide(name);
}

FieldLayout CDrawDoc::BuildFieldLayout() const {
  FieldLayout layout;
  layout.coverPageId = 0;
  layout.templateName = TemplateNameOfPath(path_);
  const std::int64_t w = pageWidth_;
  const std::int64_t h = pageHeight_;
  for (const auto& object : objects_) {
    const std::int32_t kind = object->fieldKind;
    if (!IsFieldKind(kind)) continue;
    const DocRect& r = object->position;
    FieldLayoutEntry entry;
    // The page's origin is its centre, the layout's is the top left corner. On a page 2000 wide, a
    // left edge at -500 becomes (-500 + 1000) * kLayoutPageWidth / 2000, a quarter of the layout
    // width. Multiplying first in 64 bits keeps the precision.
    entry.x = Clamp32((std::min<std::int64_t>(r.left, r.right) + w / 2) * kLayoutPageWidth / w);
    entry.y = Clamp32((h / 2 - std::max<std::int64_t>(r.top, r.bottom)) * kLayoutPageHeight / h);
    entry.width = Clamp32(std::llabs(static_cast<std::int64_t>(r.right) - r.left) * kLayoutPageWidth / w);
    entry.height = Clamp32(std::llabs(static_cast<std::int64_t>(r.top) - r.bottom) * kLayoutPageHeight / h);
    entry.horizontalMagnification = object->horizontalMagnification;
    entry.verticalMagnification = object->verticalMagnification;
    entry.alignment = std::u16string(AlignmentKeyword(object->alignment));
    entry.keyword = std::u16string(FieldKeyword(kind));
    // What remains for the last branch is 26 to 29, since other kinds were skipped above.
    if (kind >= 14 && kind <= 25) {
      layout.recipient.push_back(std::move(entry));
    } else if (kind <= 13) {
      layout.sender.push_back(std::move(entry));
    } else {
      layout.message.push_back(std::move(entry));
    }
  }
  return layout;
}

}  // namespace leafwright
