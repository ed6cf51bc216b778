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

}  // namespace pclread::raster
