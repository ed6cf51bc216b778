#pragma once

// A printer job as a device receives it: universal exits, PJL command lines, and the PCL XL or
// PCL 5e stream that "@PJL ENTER LANGUAGE = PCLXL" or "= PCL" starts. One listing line per PJL
// line ("@PJL ...") and per universal exit ("UEL"), the streams' lines in between.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pclread/pcl5_reader.h"
#include "pclread/read_error.h"

namespace pclread {

struct JobListing {
  std::vector<std::string> lines;
  // The decoded raster graphics and images of its streams, in order.
  std::vector<Raster> rasters;
};

JobListing ReadJob(std::span<const std::uint8_t> bytes);

}  // namespace pclread
