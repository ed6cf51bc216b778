/*
 * Builds a sample cover page from text boxes and rules, and puts a cover page document into one
 * slot of a device's store. For an upload the document yields a field layout and a drawn page;
 * creating the layout on the device fills in a service id, and the page image is then sent under
 * that id. The image file is finished before the first call to the device and removed when the
 * upload returns.
 */
#include "demo/coverpage_upload.h"

#include <cstring>
#include <memory>
#include <system_error>

#include "leafwright/cover_page_store.h"
#include "leafwright/draw_doc.h"
#include "leafwright/page_image.h"

namespace demo {

namespace {

using leafwright::CDrawRect;
using leafwright::DocRect;

// A text box in logical units (y upwards, the page centred on 0, 0), without an outline.
void AddText(leafwright::CDrawDoc& document, const DocRect& box, std::int32_t kind, const char* text,
             std::int32_t height, std::int32_t weight = 400, std::int32_t alignment = 1) {
  auto object = std::make_unique<CDrawRect>(box);
  object->fieldKind = kind;
  object->text = text;
  object->penFlag = 0;
  object->alignment = alignment;
  object->font.height = -height;
  object->font.weight = weight;
  // The count leaves out the last byte; strncpy fills what remains of the count after "Arial" with
  // zeros, which ends the name.
  std::strncpy(object->font.faceName, "Arial", sizeof object->font.faceName - 1);
  document.AddObject(std::move(object));
}

void AddLine(leafwright::CDrawDoc& document, std::int32_t y, std::int32_t width) {
  auto line = std::make_unique<CDrawRect>(DocRect{-780, y, 780, y}, CDrawRect::kLine);
  line->pen.widthX = line->pen.widthY = width;
  document.AddObject(std::move(line));
}

}  // namespace

void MakeSampleTemplate(leafwright::CDrawDoc& document) {
  AddText(document, {-780, 1080, 780, 900}, leafwright::kKindLabel, "FAX", 150, 700, 2);
  AddLine(document, 880, 6);
  struct Row {
    const char* caption;
    std::int32_t kind;
    const char* field;
  };
  // Field kinds: recipient 14 name, 15 company, 21 fax number; sender 2 name, 9 fax number;
  // message 27 subject, 28 pages, 29 date.
  const Row rows[] = {
      {"To:", 14, "Recipient"},  {"Company:", 15, "Company"}, {"Fax:", 21, "Fax number"}, {"From:", 2, "Sender"},
      {"Fax:", 9, "Fax number"}, {"Subject:", 27, "Subject"}, {"Pages:", 28, "Pages"},    {"Date:", 29, "Date"},
  };
  // y grows upwards, so each row steps down by 90: 70 for its box and 20 of gap. Eight rows take
  // `top` from 820 to 100, where the closing rule goes; the comment box then runs from -20 to
  // -1080.
  std::int32_t top = 820;
  for (const Row& row : rows) {
    AddText(document, {-780, top, -420, top - 70}, leafwright::kKindLabel, row.caption, 50, 700);
    AddText(document, {-400, top, 780, top - 70}, row.kind, row.field, 50);
    top -= 90;
  }
  AddLine(document, top, 3);
  AddText(document, {-780, top - 30, 780, top - 100}, leafwright::kKindLabel, "Comments:", 50, 700);
  AddText(document, {-780, top - 120, 780, -1080}, 26, "Comment", 45);
}

UploadResult UploadTemplate(leafwright::CDrawDoc& document, const std::u16string& host, std::int32_t port,
                            std::int32_t slot) {
  UploadResult result;
  leafwright::FieldLayout layout = document.BuildFieldLayout();
  layout.coverPageId = slot;
  result.templateName = layout.templateName;
  result.fieldCount = layout.recipient.size() + layout.sender.size() + layout.message.size();
  const leafwright::StoreWorkFolder work;
  const std::filesystem::path& folder = work.Path();
  if (folder.empty()) return {.error = "no folder for the store's commands"};

  // The page image first: when it cannot be made the device is asked nothing.
  leafwright::CPageImage image;
  if (!leafwright::DrawUploadPage(document, image)) return {.error = "the page could not be drawn"};
  const std::filesystem::path page = image.MakeUploadFile(folder / "page.bmp");
  if (page.empty()) return {.error = "the page image could not be written"};
  // Removes the image on every return below, failed or not. It is declared after `page` and
  // `work`, so it is destroyed before the path it refers to. The error_code overload keeps a
  // failed removal from throwing out of the destructor.
  struct RemovePage {
    const std::filesystem::path& page;
    ~RemovePage() {
      std::error_code ignored;
      std::filesystem::remove(page, ignored);
    }
  } removePage{page};

  // Neither call below takes the port, so it has to be set before them.
  leafwright::SetStorePort(port);
  if (leafwright::CreateCoverPage(folder, host, layout, result.serviceId) != 0)
    return {.error = "the device did not create the cover page; the slot is as it was"};
  // A failure here returns a fresh result, so the caller gets service id 0 although the slot was
  // created.
  if (leafwright::SendCoverPageImage(folder, host, page, result.serviceId) != 0)
    return {.error = "the device did not take the page image; the slot holds the template's fields without it"};
  return result;
}

}  // namespace demo
