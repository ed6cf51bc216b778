// PDF_Encode: the pages of a scan box document as one PDF file, written with libharu.
#include <hpdf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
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

// Image data waiting for the save, in an unnamed temporary file rather than in memory: libharu
// keeps every page until it writes the document, so a long document would otherwise hold all of
// them at once.
class SpillFile {
 public:
  SpillFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw OutputError("no temporary file for the pages");
  }
  ~SpillFile() { std::fclose(file_); }
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Appends `size` bytes; false when the file could not take them.
  bool Append(const HPDF_BYTE* bytes, std::size_t size) {
    while (size != 0) {
      const ssize_t done = ::pwrite(::fileno(file_), bytes, size, static_cast<off_t>(end_));
      if (done <= 0) return false;
      bytes += done;
      size -= static_cast<std::size_t>(done);
      end_ += static_cast<std::uint64_t>(done);
    }
    return true;
  }
  // Reads through a window of 1 MiB: libharu asks for a few KiB at a time, in order.
  bool ReadAt(std::uint64_t at, HPDF_BYTE* out, std::size_t size) {
    while (size != 0) {
      if (at < windowAt_ || at >= windowAt_ + window_.size()) {
        window_.resize(std::min<std::uint64_t>(kWindow, end_ - at));
        windowAt_ = at;
        for (std::size_t got = 0; got < window_.size();) {
          const ssize_t done =
              ::pread(::fileno(file_), window_.data() + got, window_.size() - got, static_cast<off_t>(at + got));
          if (done <= 0) return false;
          got += static_cast<std::size_t>(done);
        }
      }
      const std::size_t count = std::min<std::uint64_t>(size, windowAt_ + window_.size() - at);
      std::copy_n(window_.data() + (at - windowAt_), count, out);
      out += count;
      size -= count;
      at += count;
    }
    return true;
  }
  std::uint64_t End() const { return end_; }

 private:
  static constexpr std::size_t kWindow = 1 << 20;
  std::FILE* file_;
  std::uint64_t end_ = 0;
  std::vector<HPDF_BYTE> window_;
  std::uint64_t windowAt_ = 0;
};

// One image's data in the spill file, read back by libharu through a stream of these callbacks.
struct SpilledData {
  SpillFile* file;
  std::uint64_t at;
  HPDF_UINT size;
  HPDF_UINT pos = 0;

  static SpilledData& Of(HPDF_Stream stream) { return *static_cast<SpilledData*>(stream->attr); }
  static HPDF_STATUS Read(HPDF_Stream stream, HPDF_BYTE* out, HPDF_UINT* size) {
    SpilledData& data = Of(stream);
    const HPDF_UINT count = std::min(*size, data.size - data.pos);
    *size = 0;
    if (!data.file->ReadAt(data.at + data.pos, out, count))
      return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, static_cast<HPDF_STATUS>(errno));
    data.pos += count;
    *size = count;
    return data.pos == data.size ? HPDF_STREAM_EOF : HPDF_OK;
  }
  static HPDF_STATUS Seek(HPDF_Stream stream, HPDF_INT pos, HPDF_WhenceMode mode) {
    SpilledData& data = Of(stream);
    const long long to = pos + (mode == HPDF_SEEK_CUR   ? static_cast<long long>(data.pos)
                                : mode == HPDF_SEEK_END ? static_cast<long long>(data.size)
                                                        : 0LL);
    if (to < 0 || to > data.size) return HPDF_SetError(stream->error, HPDF_STREAM_EOF, 0);
    data.pos = static_cast<HPDF_UINT>(to);
    return HPDF_OK;
  }
  static HPDF_INT32 Tell(HPDF_Stream stream) { return static_cast<HPDF_INT32>(Of(stream).pos); }
  static HPDF_UINT32 Size(HPDF_Stream stream) { return Of(stream).size; }
};

// The output file as libharu's writer sees it: its many small writes gathered into large ones.
class PdfOutput {
 public:
  explicit PdfOutput(const std::filesystem::path& path) : file_(path) { buffer_.reserve(kChunk); }

  static HPDF_STATUS Write(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size) {
    auto& out = *static_cast<PdfOutput*>(stream->attr);
    out.buffer_.append(reinterpret_cast<const char*>(bytes), size);
    if (out.buffer_.size() >= kChunk && !out.Flush()) return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, 0);
    return HPDF_OK;
  }
  // Writes what is gathered; false once the file failed.
  bool Flush() {
    const bool written = !file_.Write(buffer_);
    buffer_.clear();
    return written;
  }
  bool Commit() { return Flush() && !file_.Commit(); }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  platform::AtomicFileWriter file_;
  std::string buffer_;
};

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
    return Spilled(image);
  }
  HPDF_Image Jpeg(const JpegPage& page) {
    return Spilled(HPDF_LoadJpegImageFromMem(doc_, reinterpret_cast<const HPDF_BYTE*>(page.bytes.data()),
                                             static_cast<HPDF_UINT>(page.bytes.size())));
  }

  // Writes the document to `path` through a temporary sibling, straight from libharu's writer:
  // the document is never whole in memory.
  void Save(const std::filesystem::path& path) {
    PdfOutput out(path);
    HPDF_Stream_Free(doc_->stream);
    doc_->stream = HPDF_CallbackWriter_New(doc_->mmgr, PdfOutput::Write, &out);
    Check(doc_->stream != nullptr);
    const HPDF_STATUS saved = HPDF_SaveToStream(doc_);
    HPDF_Stream_Free(doc_->stream);  // it writes to `out`, which goes now
    doc_->stream = nullptr;
    if (saved != HPDF_OK && status_.error == HPDF_FILE_IO_ERROR) throw OutputError("the PDF could not be written");
    Check(saved == HPDF_OK);
    if (!out.Commit()) throw OutputError("the PDF could not be written");
  }

 private:
  // Moves the image's data from libharu's memory to the spill file, gathered into one write.
  HPDF_Image Spilled(HPDF_Image image) {
    Check(image != nullptr && image->stream->type == HPDF_STREAM_MEMORY);
    std::vector<HPDF_BYTE> bytes;
    bytes.reserve(image->stream->size);
    for (HPDF_UINT i = 0; i < HPDF_MemStream_GetBufCount(image->stream); ++i) {
      HPDF_UINT length = 0;
      const HPDF_BYTE* buffer = HPDF_MemStream_GetBufPtr(image->stream, i, &length);
      if (buffer == nullptr) throw OutputError("the pages could not be set aside");
      bytes.insert(bytes.end(), buffer, buffer + length);
    }
    return SpilledAs(image, bytes.data(), bytes.size());
  }

  // `bytes` as the image's data, in the spill file, where libharu's writer reads it.
  HPDF_Image SpilledAs(HPDF_Image image, const HPDF_BYTE* bytes, std::size_t size) {
    spilled_.push_back({&spill_, spill_.End(), static_cast<HPDF_UINT>(size)});
    if (!spill_.Append(bytes, size)) throw OutputError("the pages could not be set aside");
    HPDF_Stream reader = HPDF_CallbackReader_New(doc_->mmgr, SpilledData::Read, SpilledData::Seek, SpilledData::Tell,
                                                 SpilledData::Size, &spilled_.back());
    Check(reader != nullptr);
    HPDF_Stream_Free(image->stream);
    image->stream = reader;
    return image;
  }

  // A page's T.6 strip as the image's data, unchanged: a 1-bit grey image under the CCITT filter,
  // its data straight to the spill file.
  HPDF_Image CodedMono(const MonoPage& page) {
    HPDF_Image image = HPDF_DictStream_New(doc_->mmgr, doc_->xref);
    Check(image != nullptr);
    image->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
    Check(HPDF_Dict_AddName(image, "Type", "XObject") == HPDF_OK &&
          HPDF_Dict_AddName(image, "Subtype", "Image") == HPDF_OK &&
          HPDF_Dict_AddNumber(image, "Width", static_cast<HPDF_INT32>(page.width)) == HPDF_OK &&
          HPDF_Dict_AddNumber(image, "Height", static_cast<HPDF_INT32>(page.height)) == HPDF_OK &&
          HPDF_Dict_AddName(image, "ColorSpace", "DeviceGray") == HPDF_OK &&
          HPDF_Dict_AddNumber(image, "BitsPerComponent", 1) == HPDF_OK);
    NameCcittFilter(image, page, page.blackIs1);
    return SpilledAs(image, reinterpret_cast<const HPDF_BYTE*>(page.t6.data()), page.t6.size());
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
  SpillFile spill_;
  std::deque<SpilledData> spilled_;  // each read by one image's stream; outlives the document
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
