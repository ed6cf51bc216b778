// The opening movie's reader on movies laid out as the AVI format describes them: RIFF chunks,
// the main and stream headers, a BITMAPINFOHEADER with its palette, frames in the movi list.
#include "rollout_ui/avi_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rollout {
namespace {

// Writes the lowest byte first, as RIFF requires: 80000 is 0x00013880 and becomes 80 38 01 00.
std::string U32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string U16(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
// The size field counts the data without the padding byte that keeps chunks on even offsets. "pad"
// gets size 3 but takes 12 bytes: id, size, three letters and a zero.
std::string Chunk(const std::string& id, const std::string& data) {
  return id + U32(static_cast<std::uint32_t>(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}
// The list type is part of the chunk's data, so a body of 8 bytes gives a size of 12.
std::string List(const std::string& type, const std::string& body) { return Chunk("LIST", type + body); }
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// A valid movie description whose fields a test changes before calling Bytes(), which lays out the
// whole file anew each time. By default it has no frames, so each test has to supply them.
struct Movie {
  std::int32_t width = 4, height = 2;
  std::uint16_t bits = 8;
  std::uint32_t compression = 0;                                                       // BI_RGB; 1 is BI_RLE8
  std::vector<std::uint32_t> palette{0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};  // 0x00RRGGBB
  std::vector<std::string> frames;
  std::string streamType = "vids";
  bool sound = false;
  std::uint32_t microSecondsPerFrame = 80000;

  std::string Bytes() const {
    // Ten 32-bit fields and 16 reserved bytes make the 56 bytes of the main header. The stream
    // count must agree with the strl lists written below, hence 2 with sound.
    std::string avih = U32(microSecondsPerFrame) + U32(0) + U32(0) + U32(0x10) + U32(frames.size()) + U32(0) +
                       U32(sound ? 2 : 1) + U32(0) + U32(width) + U32(height) + std::string(16, '\0');
    std::string strh = streamType + (compression == 1 ? "mrle" : "DIB ") + std::string(48, '\0');
    // The 40-byte BITMAPINFOHEADER. A negative height wraps to its two's complement, so -2 is
    // stored as 0xFFFFFFFE, which marks rows stored top first.
    std::string format = U32(40) + U32(width) + U32(height) + U16(1) + U16(bits) + U32(compression) + U32(0) + U32(0) +
                         U32(0) + U32(palette.size()) + U32(0);
    for (std::uint32_t rgb : palette) {
      // Palette entries are stored blue, green, red, zero, so 0x00FF0000 becomes 0, 0, 255, 0.
      format += Bytes2(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    }
    std::string streams = List("strl", Chunk("strh", strh) + Chunk("strf", format));
    if (sound)
      streams += List("strl", Chunk("strh", "auds" + std::string(52, '\0')) + Chunk("strf", std::string(18, '\0')));
    std::string movi;
    for (const std::string& frame : frames) movi += Chunk(compression == 1 ? "00dc" : "00db", frame);
    // The JUNK chunk has an odd length, so a reader finds the movi list only if it skips both the
    // unknown chunk and its padding byte.
    const std::string body = "AVI " + List("hdrl", Chunk("avih", avih) + streams) + Chunk("JUNK", "pad") +
                             List("movi", movi) + Chunk("idx1", std::string(16, '\0'));
    return "RIFF" + U32(body.size()) + body;
  }
  // Inside Movie the member Bytes() hides the free function of that name, so the call has to be
  // qualified.
  static std::string Bytes2(int b, int g, int r) { return rollout::Bytes({b, g, r, 0}); }
};

// Expected pixels are 0xAARRGGBB with full alpha, in the order of palette indexes 0 to 3.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

TEST(AviReaderTest, UncompressedPalettedFramesBottomRowFirst) {
  Movie movie;
  // Rows are stored bottom first and padded to four bytes (4 pixels need none).
  for (int i = 0; i < 3; ++i) movie.frames.push_back(Bytes({i, i, i, i, 3, 3, 3, 3}));
  const AviReadResult read = ReadAvi(movie.Bytes());
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.movie.width, 4);
  EXPECT_EQ(read.movie.height, 2);
  EXPECT_EQ(read.movie.microSecondsPerFrame, 80000u);
  ASSERT_EQ(read.movie.frames.size(), 3u);
  const std::uint32_t bottom[] = {kRed, kGreen, kBlue};
  // Output rows run top first: the stored second row, all index 3, comes out as the leading four
  // white pixels, followed by the row of index i.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.movie.frames[i],
              (std::vector<std::uint32_t>{kWhite, kWhite, kWhite, kWhite, bottom[i], bottom[i], bottom[i], bottom[i]}))
        << i;
  }
}

TEST(AviReaderTest, Rle8FramesPaintOverTheFrameBefore) {
  Movie movie;
  movie.compression = 1;
  // A pair with a nonzero count is a run, so 4, 0 paints four pixels of index 0. After a zero, 0
  // ends the line, 1 ends the bitmap, 2 moves by the next two bytes, and 3 or more announces that
  // many literal indexes, padded to an even length. Pixels a frame does not paint keep their
  // earlier colour, which is why the last bottom pixel stays red in the third frame.
  movie.frames = {
      Bytes({4, 0, 0, 0, 4, 3, 0, 1}),  // bottom row red, top row white, end of bitmap
      Bytes({0, 2, 1, 1, 2, 1, 0, 1}),  // skip to (1, top row), two green
      Bytes({0, 3, 2, 2, 2, 0, 0, 0}),  // three blue literally (padded), end of line, no end mark
      "",                               // an empty chunk repeats the frame before
  };
  const AviReadResult read = ReadAvi(movie.Bytes());
  ASSERT_TRUE(read.ok) << read.error;
  ASSERT_EQ(read.movie.frames.size(), 4u);
  EXPECT_EQ(read.movie.frames[0], (std::vector<std::uint32_t>{kWhite, kWhite, kWhite, kWhite, kRed, kRed, kRed, kRed}));
  EXPECT_EQ(read.movie.frames[1], (std::vector<std::uint32_t>{kWhite, kGreen, kGreen, kWhite, kRed, kRed, kRed, kRed}));
  EXPECT_EQ(read.movie.frames[2],
            (std::vector<std::uint32_t>{kWhite, kGreen, kGreen, kWhite, kBlue, kBlue, kBlue, kRed}));
  EXPECT_EQ(read.movie.frames[3], read.movie.frames[2]);
}

TEST(AviReaderTest, TrueColourFramesWithPaddedRowsAndTopDownFrames) {
  Movie movie;
  movie.width = 3;
  movie.bits = 24;
  movie.palette.clear();
  // Three BGR pixels and three bytes of padding a row; bottom row red, top row blue.
  const std::string red = Bytes({0, 0, 255}), blue = Bytes({255, 0, 0}), pad(3, '\0');
  movie.frames = {red + red + red + pad + blue + blue + blue + pad};
  AviReadResult read = ReadAvi(movie.Bytes());
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.movie.frames[0], (std::vector<std::uint32_t>{kBlue, kBlue, kBlue, kRed, kRed, kRed}));
  // The same bytes are read again; only the sign of the height changes, so the expected rows swap.
  movie.height = -2;  // top row first
  read = ReadAvi(movie.Bytes());
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.movie.frames[0], (std::vector<std::uint32_t>{kRed, kRed, kRed, kBlue, kBlue, kBlue}));
}

TEST(AviReaderTest, RefusesWhatTheControlCannotPlayWithAReason) {
  // Starts from a valid one-frame movie and applies one change, so a refusal can be traced to that
  // change.
  const auto with = [](auto change) {
    Movie movie;
    movie.frames = {Bytes({0, 0, 0, 0, 1, 1, 1, 1})};
    change(movie);
    return movie.Bytes();
  };
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"", "not a RIFF AVI file"},
      {"RIFF\x04\0\0\0WAVE", "not a RIFF AVI file"},
      {with([](Movie& m) { m.sound = true; }), "has a sound stream"},
      {with([](Movie& m) { m.streamType = "txts"; }), "stream of type txts"},
      {with([](Movie& m) { m.bits = 4; }), "4 bits in compression 0 are not supported"},
      {with([](Movie& m) { m.width = 4096; }), "outside 1 to 2048"},
      {with([](Movie& m) { m.height = 0; }), "outside 1 to 2048"},
      {with([](Movie& m) { m.frames = {}; }), "no frames"},
      {with([](Movie& m) {
         // Two rows of four 8-bit pixels need 8 bytes; this frame has 3.
         m.frames = {Bytes({0, 0, 0})};
       }),
       "shorter than its rows"},
      {with([](Movie& m) {
         m.compression = 1;
         // A run of nine pixels does not fit a row of four.
         m.frames = {Bytes({9, 0})};
       }),
       "paints outside the frame"},
      {with([](Movie& m) {
         m.compression = 1;
         // The literal run announces five indexes but only two bytes follow.
         m.frames = {Bytes({0, 5, 1, 1})};
       }),
       "literal run is cut short"},
      {with([](Movie& m) {
         m.compression = 1;
         m.height = -2;
       }),
       "cannot be stored top row first"},
      {with([](Movie& m) { m.palette.assign(300, 0); }), "more than 256 colours"},
      {with([](Movie& m) { m.frames.assign(4097, std::string(8, '\0')); }), "more than 4096 frames"},
      // A chunk that claims more bytes than its list holds.
      {with([](Movie&) {}).substr(0, 100), "runs past the end"},
  };
  for (const auto& c : cases) {
    const AviReadResult read = ReadAvi(c.bytes);
    EXPECT_FALSE(read.ok) << c.reason;
    // Looks for the reason within the message, so the reader may add details around it.
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.reason << " / " << read.error;
  }
}

TEST(AviReaderTest, RefusesFramesThatWouldTakeTooMuchMemory) {
  Movie movie;
  // 2048 is the largest side allowed, so the size check passes and the memory limit is what
  // refuses the movie. Run-length coding keeps each stored frame at two bytes although it decodes
  // to 2048 x 2048 x 4 bytes.
  movie.width = movie.height = 2048;
  movie.compression = 1;
  // 2048 x 2048 frames of 16 MiB each: the fifth would pass 64 MiB.
  movie.frames.assign(5, Bytes({0, 1}));
  const AviReadResult read = ReadAvi(movie.Bytes());
  EXPECT_FALSE(read.ok);
  EXPECT_NE(read.error.find("more than 64 MiB"), std::string::npos) << read.error;
}

}  // namespace
}  // namespace rollout
