/*
 * Decodes a small silent AVI held in memory into frames of 0xFFRRGGBB pixels, top row first, or
 * refuses it with a reason. Run checks the RIFF header and Walk descends through the lists,
 * handing each other chunk to ReadChunk. The stream header must come before the format, and the
 * format before the movi list, because frames can only be decoded once size, depth and palette are
 * known. The first failure stores its text in error_ and ends the walk.
 */
#include "rollout_ui/avi_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace rollout {
namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1;

// Reads a little-endian number: 10 01 00 00 in hex gives 0x110. The caller must have checked that
// four bytes remain. The casts through unsigned char keep bytes from 0x80 up from being
// sign-extended.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// One chunk of a RIFF list: its four-character id and its data.
struct Chunk {
  std::string_view id;
  std::string_view data;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  AviReadResult Run() {
    if (in_.size() > kMaxAviBytes) return Refuse("the file is larger than 64 MiB");
    if (in_.size() < 12 || in_.substr(0, 4) != "RIFF" || in_.substr(8, 4) != "AVI ") {
      return Refuse("the file is not a RIFF AVI file");
    }
    // The RIFF size counts from byte 8, so a size of 500 in a file of 1000 bytes ends the walk at
    // byte 508. A size beyond the file is cut to what is there.
    const std::size_t riffEnd = std::min<std::size_t>(in_.size(), std::size_t{8} + U32(in_, 4));
    if (!Walk(in_.substr(12, riffEnd - 12), 0)) return Refuse(error_);
    if (!haveMainHeader_) return Refuse("the file has no avih header");
    if (!haveFormat_) return Refuse("the file has no video stream format");
    if (!sawMovie_) return Refuse("the file has no movi list");
    if (movie_.frames.empty()) return Refuse("the movie has no frames");
    AviReadResult result;
    result.ok = true;
    result.movie = std::move(movie_);
    return result;
  }

 private:
  AviReadResult Refuse(std::string why) {
    AviReadResult result;
    result.error = std::move(why);
    return result;
  }
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // Walks the chunks of a list body; lists nest at most a few levels deep in a movie.
  bool Walk(std::string_view body, int depth) {
    if (depth > 4) return Fail("lists are nested too deeply");
    std::size_t at = 0;
    // Fewer than eight bytes left cannot hold a chunk header and are ignored.
    while (at + 8 <= body.size()) {
      const std::string_view id = body.substr(at, 4);
      const std::uint32_t size = U32(body, at + 4);
      // The loop condition guarantees at + 8 <= body.size(), so this subtraction cannot wrap.
      if (size > body.size() - at - 8) return Fail("chunk " + std::string(id) + " runs past the end of its list");
      const std::string_view data = body.substr(at + 8, size);
      // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14. If the last
      // pad byte is absent, at ends one past the body and the loop stops.
      at += 8 + size + (size & 1);
      if (id == "LIST") {
        if (data.size() < 4) return Fail("a LIST chunk without a list type");
        const std::string_view type = data.substr(0, 4);
        if (type == "movi") {
          if (!haveFormat_) return Fail("the movi list comes before the stream format");
          sawMovie_ = true;
        }
        if (!Walk(data.substr(4), depth + 1)) return false;
      } else if (!ReadChunk({id, data})) {
        return false;
      }
    }
    return true;
  }

  bool ReadChunk(const Chunk& chunk) {
    if (chunk.id == "avih") return ReadMainHeader(chunk.data);
    if (chunk.id == "strh") return ReadStreamHeader(chunk.data);
    if (chunk.id == "strf") return ReadStreamFormat(chunk.data);
    // The two leading characters, the stream number, are not compared; ReadStreamHeader admits
    // just one stream, so there is nothing to tell apart.
    if (sawMovie_ && chunk.id.size() == 4 && (chunk.id.substr(2) == "db" || chunk.id.substr(2) == "dc")) {
      return ReadFrame(chunk.data);
    }
    return true;  // idx1, JUNK, strn and the like carry nothing the control needs
  }

  bool ReadMainHeader(std::string_view data) {
    if (data.size() < 40) return Fail("the avih header is shorter than 40 bytes");
    // Only the rate is taken from here; the frame size comes from the stream format.
    movie_.microSecondsPerFrame = U32(data, 0);
    haveMainHeader_ = true;
    return true;
  }

  bool ReadStreamHeader(std::string_view data) {
    if (data.size() < 8) return Fail("a strh header is shorter than 8 bytes");
    const std::string_view type = data.substr(0, 4);
    if (type == "auds") return Fail("the movie has a sound stream");
    if (type != "vids") return Fail("the movie has a stream of type " + std::string(type));
    if (++videoStreams_ > 1) return Fail("the movie has more than one video stream");
    return true;
  }

  bool ReadStreamFormat(std::string_view data) {
    if (videoStreams_ != 1 || haveFormat_) return Fail("a strf format without its video stream header");
    if (data.size() < 40) return Fail("the video format is shorter than a BITMAPINFOHEADER");
    const std::uint32_t headerSize = U32(data, 0);
    const auto width = static_cast<std::int32_t>(U32(data, 4));
    const auto height = static_cast<std::int32_t>(U32(data, 8));
    bitCount_ = U16(data, 14);
    compression_ = U32(data, 16);
    const std::uint32_t colorsUsed = U32(data, 32);
    if (headerSize < 40 || headerSize > data.size()) return Fail("the video format has a bad header size");
    // Bounding the height on both sides also makes the negation below free of overflow.
    if (width <= 0 || width > kMaxAviSide || height == 0 || height < -kMaxAviSide || height > kMaxAviSide) {
      return Fail("the frame size is outside 1 to 2048 pixels a side");
    }
    const bool paletted = bitCount_ == 8 && (compression_ == kBiRgb || compression_ == kBiRle8);
    if (!paletted && !(bitCount_ == 24 && compression_ == kBiRgb)) {
      return Fail("frames of " + std::to_string(bitCount_) + " bits in compression " + std::to_string(compression_) +
                  " are not supported");
    }
    // A negative height means the top row is stored first: -120 gives 120 rows read from the top
    // down.
    topDown_ = height < 0;
    if (topDown_ && compression_ == kBiRle8) return Fail("RLE8 frames cannot be stored top row first");
    movie_.width = width;
    movie_.height = topDown_ ? -height : height;
    palette_.fill(0xFF000000u);  // indices past the palette show black
    if (paletted) {
      // Zero colours used stands for the full 256, which needs 1024 bytes after the header.
      const std::size_t colors = colorsUsed == 0 ? 256 : colorsUsed;
      if (colors > 256) return Fail("the palette holds more than 256 colours");
      if (data.size() - headerSize < colors * 4) return Fail("the palette is cut short");
      for (std::size_t i = 0; i < colors; ++i) {
        const std::size_t at = headerSize + i * 4;
        // Entries are stored blue, green, red and a spare byte, so 10 20 30 00 in hex becomes
        // 0xFF302010.
        palette_[i] = 0xFF000000u | static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
                      static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
                      static_cast<unsigned char>(data[at]);
      }
    }
    const std::size_t pixels = static_cast<std::size_t>(movie_.width) * movie_.height;
    // RLE8 frames paint over these indices, so what the first frame leaves unpainted shows palette
    // entry 0.
    indices_.assign(pixels, 0);
    haveFormat_ = true;
    return true;
  }

  std::size_t Pixels() const { return static_cast<std::size_t>(movie_.width) * movie_.height; }

  bool ReadFrame(std::string_view data) {
    if (movie_.frames.size() >= kMaxAviFrames) return Fail("the movie has more than 4096 frames");
    // The frame about to be added is counted in. At 2048 by 2048 a frame takes 16 MiB, so four fit
    // exactly and a fifth is refused.
    if ((movie_.frames.size() + 1) * Pixels() * 4 > kMaxAviBytes) return Fail("the frames would take more than 64 MiB");
    std::vector<std::uint32_t> frame;
    // An empty first chunk has nothing to repeat and goes to the decoders: the row formats refuse
    // it, while RLE8 yields a frame of index 0.
    if (data.empty() && !movie_.frames.empty()) {
      frame = movie_.frames.back();  // an empty chunk repeats the frame before
    } else if (compression_ == kBiRle8) {
      if (!DecodeRle8(data)) return false;
      frame = FromIndices();
    } else if (bitCount_ == 8) {
      if (!ReadRows(data, 1)) return false;
      frame = FromIndices();
    } else {
      if (!ReadRgbRows(data, frame)) return false;
    }
    movie_.frames.push_back(std::move(frame));
    return true;
  }

  std::size_t Stride(int bytesPerPixel) const {
    // Stored rows are padded to four bytes: 5 pixels of 3 bytes make 15, rounded up to 16.
    return (static_cast<std::size_t>(movie_.width) * bytesPerPixel + 3) / 4 * 4;
  }
  // The frame row that stored row `row` is.
  int FrameRow(int row) const { return topDown_ ? row : movie_.height - 1 - row; }

  bool ReadRows(std::string_view data, int bytesPerPixel) {
    if (data.size() < Stride(bytesPerPixel) * movie_.height) return Fail("a frame is shorter than its rows");
    for (int row = 0; row < movie_.height; ++row) {
      const std::size_t at = Stride(bytesPerPixel) * row;
      // Copies width bytes, without the padding, which is right only for one byte a pixel.
      std::memcpy(&indices_[static_cast<std::size_t>(FrameRow(row)) * movie_.width], data.data() + at, movie_.width);
    }
    return true;
  }

  bool ReadRgbRows(std::string_view data, std::vector<std::uint32_t>& frame) {
    if (data.size() < Stride(3) * movie_.height) return Fail("a frame is shorter than its rows");
    frame.assign(Pixels(), 0);
    for (int row = 0; row < movie_.height; ++row) {
      const std::size_t at = Stride(3) * row;
      std::uint32_t* out = &frame[static_cast<std::size_t>(FrameRow(row)) * movie_.width];
      for (int x = 0; x < movie_.width; ++x) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at + static_cast<std::size_t>(x) * 3);
        out[x] = 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
      }
    }
    return true;
  }

  std::vector<std::uint32_t> FromIndices() const {
    std::vector<std::uint32_t> frame(Pixels());
    // Without the cast an index such as 200 could turn negative where char is signed.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = palette_[static_cast<unsigned char>(indices_[i])];
    return frame;
  }

  // RLE8 paints over the frame before: runs, absolute runs, line ends, skips and the end mark.
  bool DecodeRle8(std::string_view data) {
    int x = 0, row = 0;  // row 0 is the bottom row
    std::size_t at = 0;
    // Every painted pixel passes this check. Skips move x and row unchecked, so a skip off the
    // frame fails only when something is painted there.
    const auto put = [&](unsigned char value) {
      if (x >= movie_.width || row >= movie_.height) return false;
      indices_[static_cast<std::size_t>(FrameRow(row)) * movie_.width + x++] = static_cast<char>(value);
      return true;
    };
    while (at + 2 <= data.size()) {
      const auto count = static_cast<unsigned char>(data[at]);
      const auto value = static_cast<unsigned char>(data[at + 1]);
      at += 2;
      // The pair 03 05 paints three pixels of index 5. A count of 0 makes the second byte a
      // command, or from 3 up the length of a literal run.
      if (count > 0) {
        for (int i = 0; i < count; ++i) {
          if (!put(value)) return Fail("an RLE8 run paints outside the frame");
        }
      } else if (value == 0) {
        x = 0;
        ++row;
      } else if (value == 1) {
        return true;
      } else if (value == 2) {
        if (at + 2 > data.size()) return Fail("an RLE8 skip is cut short");
        x += static_cast<unsigned char>(data[at]);
        row += static_cast<unsigned char>(data[at + 1]);
        at += 2;
      } else {
        if (at + value > data.size()) return Fail("an RLE8 literal run is cut short");
        for (int i = 0; i < value; ++i) {
          if (!put(static_cast<unsigned char>(data[at + i])))
            return Fail("an RLE8 literal run paints outside the frame");
        }
        // Literal runs are padded to an even length: 00 03 07 08 09 00 paints 7, 8 and 9 and
        // passes over the last byte.
        at += value + (value & 1);
      }
    }
    return true;  // a frame may end without its end mark
  }

  // A view of the caller's bytes, which must stay alive until Run returns; the frames are copies.
  std::string_view in_;
  std::string error_;
  AviMovie movie_;
  bool haveMainHeader_ = false, haveFormat_ = false, sawMovie_ = false, topDown_ = false;
  int videoStreams_ = 0;
  std::uint16_t bitCount_ = 0;
  std::uint32_t compression_ = 0;
  std::array<std::uint32_t, 256> palette_{};
  // One palette index per pixel, top row first, kept from frame to frame for RLE8.
  std::string indices_;
};

}  // namespace

// A fresh Reader serves each call, since Run moves the movie out and the state is not reset.
AviReadResult ReadAvi(std::string_view bytes) { return Reader(bytes).Run(); }

}  // namespace rollout
