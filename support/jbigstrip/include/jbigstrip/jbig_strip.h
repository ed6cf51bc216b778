#pragma once

// A JBIG strip of a scan box page: one bi-level image entity (one plane, one layer, as the device
// codes a TIFF strip of Compression 9) decoded with JBIG-KIT. The header is checked against the
// strip's size before JBIG-KIT allocates anything for it, so a strip needs at most one strip's
// rows of memory whatever it claims.
#include <cstdint>
#include <span>
#include <vector>

namespace jbigstrip {

// The strip's `rows` rows of `width` pixels: (width + 7) / 8 bytes a row, most significant bit
// leftmost, 1 = black, padding bits 0. Throws std::runtime_error with the reason when the strip is
// not one plane of one layer of that size, is damaged or ends early.
std::vector<std::uint8_t> DecodeJbigStrip(std::span<const std::uint8_t> strip, std::uint32_t width, std::uint32_t rows);

}  // namespace jbigstrip
