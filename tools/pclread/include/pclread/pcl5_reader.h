#pragma once

// A strict reader of PCL 5e with HP-GL/2.
//
// PCL: two-character escapes and parameterized escapes (each parameter of a combined escape on a
// line of its own, "ESC &l26A"), with the data blocks of the commands that carry one ("data=N").
// Raster rows are decoded (compression modes 0 to 3) into the raster graphics that hold them.
// HP-GL/2, entered by "ESC %#B": one instruction a line with its parameters, labels with their
// text, polyline-encoded numbers decoded. An unknown command or instruction, a data block cut
// short, a raster row longer than the declared width, a soft font header whose checksum fails, an
// unterminated label or polyline is a ReadError at its byte offset.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pclread/raster.h"
#include "pclread/read_error.h"

namespace pclread {

struct Pcl5Listing {
  std::vector<std::string> lines;
  std::vector<Raster> rasters;
  // Bytes consumed: the whole input, or the offset of a universal exit that ended the stream.
  std::size_t end = 0;
};

// With stopAtExit, a universal exit ends the stream; without it, it is listed like any escape.
Pcl5Listing ReadPcl5(std::span<const std::uint8_t> bytes, bool stopAtExit = false);

}  // namespace pclread
