#pragma once

// A printer job as a device receives it: universal exits, PJL command lines, and the PCL XL
// stream that "@PJL ENTER LANGUAGE = PCLXL" starts. One listing line per PJL line ("@PJL ...")
// and per universal exit ("UEL"), the stream's lines in between.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pclread/read_error.h"

namespace pclread {

std::vector<std::string> ReadJob(std::span<const std::uint8_t> bytes);

}  // namespace pclread
