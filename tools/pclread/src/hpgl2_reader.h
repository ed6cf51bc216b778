#pragma once

// HP-GL/2 instructions, one a listing line, from `pos` to the escape character that leaves them
// (or the end); returns that position.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pclread::hpgl2 {

std::size_t ReadInstructions(std::span<const std::uint8_t> bytes, std::size_t pos, std::vector<std::string>& lines);

}  // namespace pclread::hpgl2
