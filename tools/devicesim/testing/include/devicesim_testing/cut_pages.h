#pragma once

// Page files the way they come when the device's data ends early: a TIFF page of the page maker
// (little-endian, one strip) whose strip holds only its first bytes, and a JPEG file cut off.
#include <cstddef>
#include <string>

namespace devicesim::testing {

// The page maker's one-strip TIFF file with its strip's byte count made `kept`: the strip's data
// ends there. Throws std::invalid_argument for a file that is not such a page.
std::string CutTiffStrip(std::string tiff, std::size_t kept);

// The first `kept` bytes of a JPEG file: no end-of-image marker, rows missing.
inline std::string CutJpeg(const std::string& jpeg, std::size_t kept) { return jpeg.substr(0, kept); }

}  // namespace devicesim::testing
