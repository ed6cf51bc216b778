/*
 * Turns a PCL 5 byte stream into a listing of text runs and escapes, and gathers its raster rows
 * into bitmaps. Pcl5Reader moves one cursor, pos_, over the input: Read tells text from escapes,
 * Escape parses the parameters and cuts out their data, and Apply acts on the commands that change
 * the reader's state. The row width, compression mode, seed row and open raster persist between
 * escapes, so the order of commands matters. Input that cannot be parsed ends the read with a
 * ReadError, and no listing is returned.
 */
#include "pclread/pcl5_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "hpgl2_reader.h"
#include "listing_text.h"
#include "pcl5_commands.h"
#include "raster_rows.h"
#include "universal_exit.h"

namespace pclread {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::size_t kLongestValue = 32;
// Bounds of what one stream may make the reader hold: a row, and every decoded raster together.
constexpr std::size_t kWidestRow = 65535;
constexpr std::size_t kMostRasterBytes = 64u << 20;
// Font header formats that end with a checksum byte: bytes 64 to the end sum to 0 modulo 256.
constexpr std::size_t kChecksumStart = 64;

bool IsParameterized(std::uint8_t b) { return b >= 0x21 && b <= 0x2F; }
// Serves twice: for the optional group character, and for a parameter character in lower case,
// which means that another parameter follows in the same escape.
bool IsGroup(std::uint8_t b) { return b >= 0x60 && b <= 0x7E; }
bool IsTerminator(std::uint8_t b) { return b >= 0x40 && b <= 0x5E; }

class Pcl5Reader {
 public:
  Pcl5Reader(std::span<const std::uint8_t> bytes, bool stopAtExit) : bytes_(bytes), stopAtExit_(stopAtExit) {}

  Pcl5Listing Read() {
    while (pos_ < bytes_.size()) {
      if (bytes_[pos_] != kEscape) {
        Text();
        continue;
      }
      // Tested before Escape, which would consume the exit as a parameterized escape. pos_ stays
      // on its first byte, so listing_.end points there.
      if (stopAtExit_ && Rest().starts_with(kUniversalExit)) break;
      Escape();
    }
    EndRaster();
    listing_.end = pos_;
    return std::move(listing_);
  }

 private:
  std::string_view Rest() const { return {reinterpret_cast<const char*>(bytes_.data()) + pos_, bytes_.size() - pos_}; }

  void Text() {
    const std::size_t start = pos_;
    while (pos_ < bytes_.size() && bytes_[pos_] != kEscape) ++pos_;
    listing_.lines.push_back("text " + Quoted(bytes_.subspan(start, pos_ - start)));
  }

  // One escape may hold several parameters. In ESC *b3m5W the first pass reads 3 and 'm' and
  // applies "*bM"; the second reads 5 and 'W', takes five data bytes, applies "*bW" and stops,
  // because 'W' is a terminator.
  void Escape() {
    const std::size_t start = pos_++;
    if (pos_ >= bytes_.size()) throw ReadError(start, "escape at the end of the stream");
    const std::uint8_t first = bytes_[pos_++];
    if (!IsParameterized(first)) {
      if (!pcl5::KnownTwoCharacter(static_cast<char>(first))) throw ReadError(start, "unknown escape");
      listing_.lines.push_back(std::string("ESC ") + static_cast<char>(first));
      if (first == 'E') EndRaster();
      return;
    }
    std::string group;
    if (pos_ < bytes_.size() && IsGroup(bytes_[pos_])) group = static_cast<char>(bytes_[pos_++]);
    for (;;) {
      const std::size_t valueStart = pos_;
      // A sign counts only as the first character of the value.
      while (pos_ < bytes_.size() && pos_ - valueStart <= kLongestValue &&
             (std::isdigit(bytes_[pos_]) || bytes_[pos_] == '.' ||
              ((bytes_[pos_] == '+' || bytes_[pos_] == '-') && pos_ == valueStart)))
        ++pos_;
      if (pos_ >= bytes_.size()) throw ReadError(start, "escape cut short");
      const std::string value(bytes_.begin() + valueStart, bytes_.begin() + pos_);
      const std::uint8_t parameter = bytes_[pos_++];
      const bool last = IsTerminator(parameter);
      if (!last && !IsGroup(parameter)) throw ReadError(start, "malformed escape");
      // The two cases lie 0x20 apart: 'm' (0x6D) becomes 'M' (0x4D), so one key covers both forms.
      const char upper = static_cast<char>(last ? parameter : parameter - 0x20);
      const std::string key = static_cast<char>(first) + group + upper;
      const pcl5::Kind kind = pcl5::ParameterizedKind(key);
      if (kind == pcl5::Kind::kUnknown) throw ReadError(start, "unknown escape ESC " + key);
      std::string line = "ESC " + std::string(1, static_cast<char>(first)) + group + value + upper;
      std::span<const std::uint8_t> data;
      if (kind == pcl5::Kind::kData) {
        const long count = value.empty() ? 0 : std::strtol(value.c_str(), nullptr, 10);
        if (count < 0 || value.find('.') != std::string::npos) throw ReadError(start, "data length " + value);
        // Compares with the bytes left instead of adding to pos_, so a huge count cannot wrap
        // around.
        if (bytes_.size() - pos_ < static_cast<std::size_t>(count)) throw ReadError(start, "data block cut short");
        data = bytes_.subspan(pos_, static_cast<std::size_t>(count));
        // The data is passed before Apply runs, since Apply may move pos_ itself for %B.
        pos_ += data.size();
        line += " data=" + std::to_string(count);
      }
      listing_.lines.push_back(line);
      Apply(key, value, data, start);
      if (last) break;
    }
  }

  void Apply(const std::string& key, const std::string& value, std::span<const std::uint8_t> data, std::size_t at) {
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (key == "%B") {
      pos_ = hpgl2::ReadInstructions(bytes_, pos_, listing_.lines);
    } else if (key == "*rA") {
      EndRaster();
      StartRaster();
    } else if (key == "*rB" || key == "*rC") {
      EndRaster();
    } else if (key == "*rS") {
      if (number > static_cast<long>(kWidestRow * 8)) throw ReadError(at, "raster width beyond what the reader holds");
      // Pixels round up to whole bytes: 20 pixels give 27 / 8 = 3. Zero or less leaves the width
      // undeclared.
      declaredWidth_ = number > 0 ? (static_cast<std::size_t>(number) + 7) / 8 : 0;
    } else if (key == "*bM") {
      mode_ = static_cast<int>(number);
    } else if (key == "*bY") {
      if (!raster_) StartRaster();
      seed_.assign(seed_.size(), 0);
      // Rejects a huge count before any row is added. RowCost includes the vector object, so the
      // divisor is not zero even for an empty seed.
      if (number > 0 && static_cast<std::size_t>(number) > (kMostRasterBytes - rasterBytes_) / RowCost(seed_))
        throw ReadError(at, "raster larger than the reader holds");
      for (long i = 0; i < number; ++i) AddRow(seed_, at);
    } else if (key == "*bW") {
      if (!raster_) StartRaster();
      // Starts from the previous row because mode 3 edits it in place; modes 0 to 2 overwrite it.
      std::vector<std::uint8_t> row = seed_;
      const std::size_t limit = declaredWidth_ ? declaredWidth_ : kWidestRow;
      if (const auto error = raster::DecodeRow(mode_, data, limit, row)) throw ReadError(at, *error);
      AddRow(row, at);
      seed_ = row;
    } else if (key == ")sW") {
      CheckFontHeader(data, at);
    }
  }

  void StartRaster() {
    raster_ = Raster{};
    raster_->widthBytes = declaredWidth_;
    seed_.assign(declaredWidth_, 0);
  }

  // Needs an open raster. With a declared width the row is padded to it; without one the raster
  // widens to its longest row.
  void AddRow(std::vector<std::uint8_t> row, std::size_t at) {
    if (declaredWidth_) row.resize(declaredWidth_, 0);
    rasterBytes_ += RowCost(row);
    if (rasterBytes_ > kMostRasterBytes) throw ReadError(at, "raster larger than the reader holds");
    raster_->widthBytes = std::max(raster_->widthBytes, row.size());
    raster_->rows.push_back(std::move(row));
  }

  static std::size_t RowCost(const std::vector<std::uint8_t>& row) { return row.size() + sizeof row; }

  void EndRaster() {
    if (!raster_) return;
    // Rows added before a wider one are still short, so they are zero-filled here to a common
    // width.
    for (auto& row : raster_->rows) row.resize(raster_->widthBytes, 0);
    listing_.rasters.push_back(std::move(*raster_));
    // Moving from the raster leaves the optional engaged; without the reset the next call would
    // list it again.
    raster_.reset();
  }

  // The third byte is the format. Formats outside the four tested pass unchecked; for those four,
  // byte 64 must exist, and a tail of F0 20 F0 passes, as it sums to 512.
  static void CheckFontHeader(std::span<const std::uint8_t> header, std::size_t at) {
    if (header.size() < 3) throw ReadError(at, "font header cut short");
    const std::uint8_t format = header[2];
    if (format != 10 && format != 11 && format != 15 && format != 16) return;
    if (header.size() <= kChecksumStart) throw ReadError(at, "font header cut short");
    unsigned sum = 0;
    for (std::size_t i = kChecksumStart; i < header.size(); ++i) sum += header[i];
    if (sum % 256 != 0) throw ReadError(at, "font header checksum fails");
  }

  std::span<const std::uint8_t> bytes_;
  bool stopAtExit_;
  std::size_t pos_ = 0;
  Pcl5Listing listing_;
  int mode_ = 0;
  // In bytes; 0 means that no width is declared.
  std::size_t declaredWidth_ = 0;
  std::optional<Raster> raster_;
  std::vector<std::uint8_t> seed_;
  // Runs over the whole stream; EndRaster does not reset it.
  std::size_t rasterBytes_ = 0;
};

}  // namespace

Pcl5Listing ReadPcl5(std::span<const std::uint8_t> bytes, bool stopAtExit) {
  return Pcl5Reader(bytes, stopAtExit).Read();
}

}  // namespace pclread
