// A template file, or the clipboard's object list, from outside: any bytes must read without
// fault or be refused as a format error, and what reads must write again and read the same.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "leafwright/draw_doc.h"
#include "leafwright/object_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace leafwright;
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
    doc.Serialize(std::span(data, size), discard);
  } catch (const CptFormatError&) {
    if (!doc.Objects().empty()) std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> written = doc.Serialize(zeros);
  CDrawDoc again;
  again.Serialize(written, discard);
  if (again.Objects().size() != doc.Objects().size()) std::abort();
  if (again.Serialize(zeros) != written) std::abort();
  (void)doc.BuildFieldLayout();
  return 0;
}
