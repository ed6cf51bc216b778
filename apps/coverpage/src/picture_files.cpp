/*
 * Writes picture bytes to a temporary file and reads a requested number of bytes back.
 */
#include "leafwright/picture_files.h"

#include <fstream>
#include <system_error>

#include "platform/paths.h"

namespace leafwright {

// On success the file is left for the caller to remove.
std::filesystem::path StorePictureInTempFile(std::span<const std::uint8_t> bytes) {
  std::filesystem::path path;
  if (platform::GetTempFileName(platform::KnownFolder(platform::Folder::Temp), "cpt", 0, path) == 0)
    throw std::system_error(std::make_error_code(std::errc::io_error), "no temporary picture file");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes, so a late write error shows in the test below.
  out.close();
  if (!out) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw std::system_error(std::make_error_code(std::errc::io_error), "picture file not written");
  }
  return path;
}

// The result has exactly count bytes: a 10-byte file read with count 16 ends in six zeros.
std::vector<std::uint8_t> ReadPictureBytes(const std::filesystem::path& path, std::size_t count) {
  std::vector<std::uint8_t> bytes(count, 0);
  if (path.empty() || count == 0) return bytes;
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  return bytes;
}

}  // namespace leafwright
