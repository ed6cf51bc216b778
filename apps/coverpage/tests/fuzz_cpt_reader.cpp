// A template file, or the clipboard's object list, from outside: any bytes must read without
// fault or be refused as a format error, what reads must write again and read the same, and the
// page it holds, its pictures decoded from their bytes, must draw.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "leafwright/draw_doc.h"
#include "leafwright/object_list.h"
#include "platform_testing/temporary_root.h"

namespace {

// Texts are drawn with the engine's faces registered with Qt, which needs an application.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "fuzz_cpt_reader";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(argc, argv);
}

// The page at a tenth of its size, as the view shows it small.
void DrawPage(leafwright::CDrawDoc& doc) {
  const double scale = 0.1;
  QImage page(int(doc.PageWidth() * scale) + 1, int(doc.PageHeight() * scale) + 1, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setTransform(QTransform(scale, 0, 0, -scale, doc.PageWidth() / 2 * scale, doc.PageHeight() / 2 * scale));
  doc.Draw(painter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace leafwright;
  (void)platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
  EnsureApplication();
  const PictureSink discard = [](std::span<const std::uint8_t>) { return std::filesystem::path(); };
  const PictureSource zeros = [](const std::filesystem::path&, std::size_t count) {
    return std::vector<std::uint8_t>(count, 0);
  };
  CDrawDoc doc;
  try {
    const auto list = ReadObjectList(std::span(data, size), &doc, discard);
    std::vector<CDrawObj*> held;
    for (const auto& object : list) held.push_back(object.get());
    const std::vector<std::uint8_t> listBytes = WriteObjectList(held, zeros);
    if (ReadObjectList(listBytes, &doc, discard).size() != list.size()) std::abort();
  } catch (const CptFormatError&) {
  }
  try {
    // Picture bytes go to temporary files and are decoded as a template's pictures are.
    doc.Serialize(std::span(data, size));
  } catch (const CptFormatError&) {
    if (!doc.Objects().empty()) std::abort();
    return 0;
  }
  DrawPage(doc);
  const std::vector<std::uint8_t> written = doc.Serialize(zeros);
  CDrawDoc again;
  again.Serialize(written, discard);
  if (again.Objects().size() != doc.Objects().size()) std::abort();
  if (again.Serialize(zeros) != written) std::abort();
  (void)doc.BuildFieldLayout();
  doc.DeleteContents();  // the pictures' temporary files with them
  return 0;
}
