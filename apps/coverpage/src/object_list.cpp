/*
 * Converts a list of drawing objects to bytes and back. The writer puts the count first, then each
 * object's class and its stored data; the reader consumes them in the same order, so both must
 * change together. Pictures pass through a source or sink function, with a default when the caller
 * gives none.
 */
#include "leafwright/object_list.h"

#include <system_error>

#include "leafwright/picture_files.h"

namespace leafwright {

namespace {

// The smallest object record: a class reference and a common block without texts or picture.
constexpr std::size_t kMinimumObjectSize = 2 + 2 + 176;

}  // namespace

std::vector<std::uint8_t> WriteObjectList(std::span<CDrawObj* const> objects, const PictureSource& pictures) {
  const PictureSource source = pictures ? pictures : PictureSource(ReadPictureBytes);
  ArchiveWriter out;
  out.Count(objects.size());
  for (const CDrawObj* object : objects) {
    out.ObjectClass(object->ClassName());
    object->Store(out, source);
  }
  return out.Take();
}

std::vector<std::unique_ptr<CDrawObj>> ReadObjectList(std::span<const std::uint8_t> bytes, CDrawDoc* document,
                                                      const PictureSink& pictures) {
  const PictureSink sink = pictures ? pictures : PictureSink(StorePictureInTempFile);
  std::vector<std::unique_ptr<CDrawObj>> read;
  try {
    ArchiveReader in(bytes);
    const std::size_t count = in.Count(kMinimumObjectSize);
    for (std::size_t i = 0; i < count; ++i) {
      // The object joins the list before Load runs, so that the cleanup below also sees one that
      // fails halfway.
      read.push_back(MakeObjectOfClass(in.ObjectClass()));
      read.back()->document = document;
      read.back()->Load(in, CptFormat::V3, sink);
    }
  } catch (...) {
    // Removes the picture files of the objects read so far. The error_code form does not throw on
    // a failed removal, so the original exception is the one passed on.
    for (const auto& object : read) {
      std::error_code ignored;
      if (!object->picturePath.empty()) std::filesystem::remove(object->picturePath, ignored);
    }
    throw;
  }
  return read;
}

}  // namespace leafwright
