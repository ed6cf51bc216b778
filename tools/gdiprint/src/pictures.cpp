// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <memory>
#include <stdexcept>

#include "gdiprint/images.h"

namespace gdiprint {

namespace {

using platform::gdi::Image;

std::size_t Stride(LONG width) { return (std::size_t(width) * 3 + 3) / 4 * 4; }

void CheckSize(std::uint64_t width, std::uint64_t height, const std::string& name) {
  if (width == 0 || height == 0 || width > 0x10000 || height > 0x10000 || width * height > kMaxPixels)
    throw std::runtime_error(name + ": a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is too large");
}

std::shared_ptr<const Image> LoadPng(const std::string& name) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, name.c_str()))
    throw std::runtime_error(name + ": not a PNG file (" + png.message + ")");
  try {
    CheckSize(png.width, png.height, name);
  } catch (...) {
    png_image_free(&png);
    throw;
  }
  png.format = PNG_FORMAT_BGR;
  auto image = std::make_shared<Image>();
  image->width = LONG(png.width);
  image->height = LONG(png.height);
  image->bgr.resize(Stride(image->width) * std::size_t(image->height));
  if (!png_image_finish_read(&png, nullptr, image->bgr.data(), png_int_32(Stride(image->width)), nullptr))
    throw std::runtime_error(name + ": a damaged PNG file (" + png.message + ")");
  return image;
}

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegFailed(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Reads into `image`; false with the library's message when the file is bad.
bool ReadJpeg(std::FILE* file, Image& image, JpegErrors& errors, const std::string& name) {
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFailed;
  errors.manager.output_message = [](j_common_ptr) {};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  try {
    CheckSize(info.output_width, info.output_height, name);
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  image.width = LONG(info.output_width);
  image.height = LONG(info.output_height);
  image.bgr.resize(Stride(image.width) * std::size_t(image.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.bgr.data() + Stride(image.width) * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::shared_ptr<const Image> LoadJpeg(const std::string& name) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"), std::fclose);
  if (!file) throw std::runtime_error(name + ": cannot be opened");
  auto image = std::make_shared<Image>();
  JpegErrors errors{};
  if (!ReadJpeg(file.get(), *image, errors, name))
    throw std::runtime_error(name + ": a damaged JPEG file (" + errors.message + ")");
  return image;
}

}  // namespace

std::shared_ptr<const Image> LoadPicture(const std::filesystem::path& file) {
  const std::string name = file.string();
  unsigned char magic[4] = {};
  {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "rb"), std::fclose);
    if (!f) throw std::runtime_error(name + ": cannot be opened");
    if (std::fread(magic, 1, sizeof magic, f.get()) != sizeof magic)
      throw std::runtime_error(name + ": not a PNG or JPEG file");
  }
  if (magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G') return LoadPng(name);
  if (magic[0] == 0xFF && magic[1] == 0xD8) return LoadJpeg(name);
  throw std::runtime_error(name + ": not a PNG or JPEG file");
}

}  // namespace gdiprint
