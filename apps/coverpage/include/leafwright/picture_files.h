#pragma once

// The files that hold objects' pictures between reading and writing a template.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace leafwright {

// Writes the bytes into a new temporary file (prefix "cpt") and returns its path; throws
// std::system_error when no file can be made.
std::filesystem::path StorePictureInTempFile(std::span<const std::uint8_t> bytes);

// The first `count` bytes of the file, zeros past its end (or for a file that cannot be read).
std::vector<std::uint8_t> ReadPictureBytes(const std::filesystem::path& path, std::size_t count);

}  // namespace leafwright
