// PDF_Encode: the pages of a scan box document as one PDF file, written with libharu.
#include <hpdf.h>

#include <memory>
#include <string>
#include <vector>

#include "export_guard.h"
#include "page_reader.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace pagecodec {
namespace {

// libharu reports errors through a callback; the first is kept and raised after the call.
struct HaruStatus {
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
};

void KeepHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto& status = *static_cast<HaruStatus*>(user);
  if (status.error == HPDF_OK) status = {error, detail};
}

class PdfDocument {
 public:
  PdfDocument() : doc_(HPDF_New(KeepHaruError, &status_)) {
    if (doc_ == nullptr) throw std::bad_alloc();
  }
  ~PdfDocument() { HPDF_Free(doc_); }
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // A page of `width` x `height` pixels at `resolution`, the image filling it.
  void AddPage(HPDF_Image image, std::uint32_t width, std::uint32_t height, Resolution resolution) {
    Check(image != nullptr);
    HPDF_Page page = HPDF_AddPage(doc_);
    Check(page != nullptr);
    const auto w = static_cast<HPDF_REAL>(width * 72.0 / resolution.x);
    const auto h = static_cast<HPDF_REAL>(height * 72.0 / resolution.y);
    HPDF_Page_SetWidth(page, w);
    HPDF_Page_SetHeight(page, h);
    HPDF_Page_DrawImage(page, image, 0, 0, w, h);
    Check(true);
  }

  HPDF_Image Mono(const MonoPage& page) {
    if (!page.t6.empty()) return CodedMono(page);
    HPDF_Image image = HPDF_Image_LoadRaw1BitImageFromMem(
        doc_, page.rows.data(), page.width, page.height, static_cast<HPDF_UINT>(page.RowBytes()), HPDF_TRUE, HPDF_TRUE);
    if (image != nullptr && image->filter == HPDF_STREAM_FILTER_NONE) NameCcittFilter(image, page, false);
    return image;
  }
  HPDF_Image Jpeg(const JpegPage& page) {
    return HPDF_LoadJpegImageFromMem(doc_, reinterpret_cast<const HPDF_BYTE*>(page.bytes.data()),
                                     static_cast<HPDF_UINT>(page.bytes.size()));
  }

  // Writes the document to `path` through a temporary sibling.
  void Save(const std::filesystem::path& path) {
    Check(HPDF_SaveToStream(doc_) == HPDF_OK);
    platform::AtomicFileWriter out(path);
    std::string chunk(1 << 16, '\0');
    for (;;) {
      HPDF_UINT32 size = static_cast<HPDF_UINT32>(chunk.size());
      const HPDF_STATUS status = HPDF_ReadFromStream(doc_, reinterpret_cast<HPDF_BYTE*>(chunk.data()), &size);
      if (status != HPDF_OK && status != HPDF_STREAM_EOF) throw OutputError("libharu could not hand out the PDF");
      if (out.Write(std::string_view(chunk.data(), size))) throw OutputError("the PDF could not be written");
      if (status == HPDF_STREAM_EOF) break;
    }
    if (out.Commit()) throw OutputError("the PDF could not be written");
  }

 private:
  // A page's T.6 strip as the image's data, unchanged: a 1-bit grey image under the CCITT filter.
  HPDF_Image CodedMono(const MonoPage& page) {
    HPDF_Image image = HPDF_DictStream_New(doc_->mmgr, doc_->xref);
    Check(image != nullptr);
    image->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
    Check(HPDF_Dict_AddName(image, "Type", "XObject") == HPDF_OK &&
          HPDF_Dict_AddName(image, "Subtype", "Image") == HPDF_OK &&
          HPDF_Dict_AddNumber(image, "Width", static_cast<HPDF_INT32>(page.width)) == HPDF_OK &&
          HPDF_Dict_AddNumber(image, "Height", static_cast<HPDF_INT32>(page.height)) == HPDF_OK &&
          HPDF_Dict_AddName(image, "ColorSpace", "DeviceGray") == HPDF_OK &&
          HPDF_Dict_AddNumber(image, "BitsPerComponent", 1) == HPDF_OK &&
          HPDF_Stream_Write(image->stream, reinterpret_cast<const HPDF_BYTE*>(page.t6.data()),
                            static_cast<HPDF_UINT>(page.t6.size())) == HPDF_OK);
    NameCcittFilter(image, page, page.blackIs1);
    return image;
  }

  // libharu (2.3) codes the 1-bit image as G4 but leaves the image's filter unset, so it would
  // write the coded bytes as pixels: set the filter and its parameters, which its writer names.
  // The coded runs start white as in any G4 data, so decoded black is 0 (BlackIs1 false).
  void NameCcittFilter(HPDF_Image image, const MonoPage& page, bool blackIs1) {
    // The parameters go in as an entry of the image (which then owns them), an array beside the
    // array of filters libharu writes: it would write its filter parameters too, but never frees
    // those of an image it did not save.
    HPDF_Array list = HPDF_Array_New(image->mmgr);
    Check(list != nullptr && HPDF_Dict_Add(image, "DecodeParms", list) == HPDF_OK);
    HPDF_Dict params = HPDF_Dict_New(image->mmgr);
    Check(params != nullptr && HPDF_Array_Add(list, params) == HPDF_OK);
    image->filter = HPDF_STREAM_FILTER_CCITT_DECODE;
    Check(HPDF_Dict_AddNumber(params, "K", -1) == HPDF_OK &&
          HPDF_Dict_AddNumber(params, "Columns", static_cast<HPDF_INT32>(page.width)) == HPDF_OK &&
          HPDF_Dict_AddNumber(params, "Rows", static_cast<HPDF_INT32>(page.height)) == HPDF_OK &&
          (!blackIs1 || HPDF_Dict_AddBoolean(params, "BlackIs1", HPDF_TRUE) == HPDF_OK));
  }

  void Check(bool ok) {
    if (!ok || status_.error != HPDF_OK) {
      if (status_.error == HPDF_FAILD_TO_ALLOC_MEM) throw std::bad_alloc();
      throw PageError(ERROR_INVALID_DATA, "libharu refused the page (error " + std::to_string(status_.error) + ")");
    }
  }

  HaruStatus status_;
  HPDF_Doc doc_;
};

}  // namespace
}  // namespace pagecodec

SUITE_EXPORT int PDF_Encode(const WCHAR* outputPath, const PageImageInfo* pages, DWORD fileId, int firstPage,
                            int lastPage, int mono, const WCHAR* pageFolder) {
  using namespace pagecodec;
  return RunGuarded(PAGECODEC_PDF_FAILED, [&] {
    CheckArguments(outputPath, firstPage, lastPage, pageFolder);
    const std::u16string folder(pageFolder);
    PdfDocument pdf;
    for (int number = firstPage; number <= lastPage; ++number) {
      // One page in memory at a time: libharu keeps only its coded form. A T.6 page goes in as
      // its file codes it; the rest is coded anew from the decoded rows.
      if (mono != 0) {
        const MonoPage page = ReadMonoPage(LoadPageFile(folder, fileId, number, "tif"), true);
        const Resolution resolution = PageResolution(pages, number, page.resolution);
        pdf.AddPage(pdf.Mono(page), page.width, page.height, resolution);
      } else {
        const JpegPage page = ReadJpegPage(LoadPageFile(folder, fileId, number, "jpg"));
        const Resolution resolution = PageResolution(pages, number, page.resolution);
        pdf.AddPage(pdf.Jpeg(page), page.width, page.height, resolution);
      }
    }
    pdf.Save(platform::WideToUtf8(outputPath));
    return lastPage - firstPage + 1;
  });
}
