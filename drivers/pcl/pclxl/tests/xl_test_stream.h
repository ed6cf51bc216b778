#pragma once

// A stream that keeps its bytes, and their listing by the independent reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kodoxl/xl_stream.h"
#include "pclread/read_error.h"
#include "pclread/xl_reader.h"

namespace xl_tests {

struct StreamDeleter {
  void operator()(kodoxl::XlStream* stream) const { kodoxl::DestroyXlStream(stream); }
};
using StreamPtr = std::unique_ptr<kodoxl::XlStream, StreamDeleter>;

// A stream that flushes nothing, with its header written: a large buffer keeps every byte.
inline StreamPtr KeptStream() {
  StreamPtr stream(kodoxl::CreateXlStream(1 << 20));
  stream->channel.bookletPrint = TRUE;
  kodoxl::XlWriteStreamHeader(stream.get());
  return stream;
}

// The stream's operators as the reader lists them, without the header line.
inline pclread::XlListing Listing(const kodoxl::XlStream* stream) {
  const std::vector<std::uint8_t> bytes(stream->buffer, stream->buffer + stream->length);
  try {
    pclread::XlListing listing = pclread::ReadXlStream(bytes);
    listing.lines.erase(listing.lines.begin());
    return listing;
  } catch (const pclread::ReadError& error) {
    ADD_FAILURE() << error.what();
    return {};
  }
}

}  // namespace xl_tests
