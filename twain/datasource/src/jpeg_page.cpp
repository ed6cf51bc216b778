#include "twain_datasource/jpeg_page.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "twain_datasource/tiff_page.h"

namespace tavds {
namespace {

// The library's working memory for one page (progressive files keep every coefficient).
constexpr long kMaxDecoderMemory = 512L << 20;

struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->back, 1);
}

void NoOutput(j_common_ptr) {}

// The decode proper, in a frame that holds nothing with a destructor, so that the library's
// error exit may jump back into it. Returns an empty text on success, the reason otherwise.
std::string Decode(std::string_view data, JpegScale scale, bool grey, PageBitmap& page) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = ErrorExit;
  errors.manager.output_message = NoOutput;
  errors.message[0] = '\0';
  const char* volatile refusal = nullptr;
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_decompress(&info);
    return refusal != nullptr ? refusal : errors.message;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  if (info.X_density == 0 || info.Y_density == 0) {
    refusal = "a JPEG page without a resolution";
    std::longjmp(errors.back, 1);
  }
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  info.scale_num = 1;
  info.scale_denom = scale == JpegScale::Eighth ? 8 : 1;
  jpeg_calc_output_dimensions(&info);
  if (info.image_width > kMaxPageWidth || info.image_height > kMaxPageHeight) {
    refusal = "a JPEG page beyond the largest page";
    std::longjmp(errors.back, 1);
  }
  jpeg_start_decompress(&info);
  page.width = info.output_width;
  page.height = info.output_height;
  page.bitCount = grey ? 8 : 24;
  page.xDpi = info.X_density;
  page.yDpi = info.Y_density;
  const std::size_t stride = page.Stride();
  page.rows.assign(stride * page.height, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = page.rows.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  // libjpeg goes on over data that ended early or is corrupt (grey rows), with a warning.
  page.damaged = info.err->num_warnings != 0;
  jpeg_finish_decompress(&info);
  page.damaged = page.damaged || info.err->num_warnings != 0;
  jpeg_destroy_decompress(&info);
  return {};
}

}  // namespace

PageBitmap DecodeJpegPage(std::string_view data, JpegScale scale, bool grey) {
  PageBitmap page;
  const std::string reason = Decode(data, scale, grey, page);
  if (!reason.empty()) throw std::runtime_error("JPEG page: " + reason);
  return page;
}

PageBitmap DecodeJpegFile(const std::filesystem::path& path, JpegScale scale, bool grey) {
  std::string bytes;
  if (const std::error_code error = platform::ReadWholeFile(path, bytes)) throw std::system_error(error, path.string());
  return DecodeJpegPage(bytes, scale, grey);
}

}  // namespace tavds
