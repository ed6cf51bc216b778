#pragma once

// A strict reader of PCL XL class 2.0 streams (binary bindings, either byte order).
//
// The stream header, then operators, each preceded by its attributes (a value, then the attribute
// id) and, for the operators that read data (and the path operators given NumberOfPoints),
// followed by one embedded data block. The listing has
// one line per operator: its name, then NAME=value for each attribute in the order written, then
// "data=N" for its data block. An unknown operator or attribute, a value of a type the attribute
// does not take, a value or block cut short, a data block whose length disagrees with the
// operator's own length attribute, or a stream that ends between operators is a ReadError at its
// byte offset.
//
// One-bit images sent unencoded or run-length encoded are decoded (rows of SourceWidth bits
// without their padding); images of other depths or encodings are listed only.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pclread/raster.h"
#include "pclread/read_error.h"

namespace pclread {

struct XlListing {
  std::vector<std::string> lines;
  std::vector<Raster> images;
  // Bytes consumed: the whole input, or the offset of a universal exit that ended the stream.
  std::size_t end = 0;
};

// Reads an XL stream from its header. With stopAtExit, a universal exit ends the stream (the job
// reader goes on from there); without it, the stream must run to the end of the input.
XlListing ReadXlStream(std::span<const std::uint8_t> bytes, bool stopAtExit = false);

}  // namespace pclread
