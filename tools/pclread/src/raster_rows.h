#pragma once

// Decoding of PCL raster rows: unencoded, run-length, TIFF packbits and delta row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pclread::raster {

// The row that `data` encodes in `mode`, over `seed` (the previous row, for delta row). Returns
// the reason when the data is malformed or its row exceeds `limit` bytes.
std::optional<std::string> DecodeRow(int mode, std::span<const std::uint8_t> data, std::size_t limit,
                                     std::vector<std::uint8_t>& row);

// A PCL XL image block: packbits runs decoded until `size` bytes are filled, the last run cut at
// that end. Returns the reason when the data falls short or goes on past the filled block.
std::optional<std::string> FillPackBits(std::span<const std::uint8_t> data, std::size_t size,
                                        std::vector<std::uint8_t>& block);

}  // namespace pclread::raster
