/*
 * Turns a binary PCL XL stream into a listing with one line per operator, and decodes its one-bit
 * images. After the header sets the byte order, XlReader dispatches on the tag at pos_: a value
 * waits in value_ until an attribute names it, named values collect in attributes_ until an
 * operator consumes them, and an operator that takes data leaves data_ set until its block
 * arrives. Any other order is a ReadError. Image follows the image operators alongside, and
 * ReadData hands it the bytes through DecodeImageBlock.
 */
#include "pclread/xl_reader.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "raster_rows.h"
#include "xl_tables.h"
#include "universal_exit.h"

namespace pclread {
namespace {

constexpr std::size_t kLongestHeader = 256;
// The most decoded image bytes one stream may make the reader hold.
constexpr std::size_t kMostImageBytes = 64u << 20;

bool IsWhitespace(std::uint8_t b) { return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20; }

std::string Hex(std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

// A value as read: its listing text, its type bit, its number when it is an integer scalar.
struct Value {
  std::string text;
  xl::TypeMask type = 0;
  // Position of the tag byte, used in errors and to show the tag again when an attribute refuses
  // the type.
  std::size_t offset = 0;
  std::optional<std::uint32_t> count;
};

// An operator still waiting for its data block. `line` is an index into the listing, which stays
// valid as the vector grows; `expected` is empty when no attribute declared a length.
struct PendingData {
  std::size_t line;
  std::size_t offset;
  std::optional<std::uint32_t> expected;
};

class XlReader {
 public:
  XlReader(std::span<const std::uint8_t> bytes, bool stopAtExit) : bytes_(bytes), stopAtExit_(stopAtExit) {}

  XlListing Read() {
    ReadHeader();
    while (pos_ < bytes_.size()) {
      // ReadOperator gets whatever the other branches leave, so an unassigned tag is reported
      // there as an unknown operator.
      const std::uint8_t b = bytes_[pos_];
      if (IsWhitespace(b)) {
        ++pos_;
      } else if (b == 0x1B && stopAtExit_ && AtUniversalExit()) {
        break;
      } else if (xl::TypeBit(b) != 0) {
        ReadValueElement();
      } else if (b == 0xF8 || b == 0xF9) {
        ReadAttribute();
      } else if (b == 0xFA || b == 0xFB) {
        ReadData();
      } else {
        ReadOperator();
      }
    }
    // Nothing may be left half built at the end: these checks cover a value without a name,
    // attributes without an operator, and an operator without its data.
    if (value_) throw ReadError(value_->offset, "value without an attribute at the end of the stream");
    if (!attributes_.empty()) throw ReadError(pos_, "attributes without an operator at the end of the stream");
    if (data_) throw ReadError(pos_, "the stream ends before the data block of " + listing_.lines[data_->line]);
    listing_.end = pos_;
    return std::move(listing_);
  }

 private:
  // Must come before Unsigned, which does not check bounds itself. pos_ stays within the input, so
  // the subtraction cannot wrap.
  void Need(std::size_t count, std::size_t start, const char* what) {
    if (bytes_.size() - pos_ < count) throw ReadError(start, std::string("short ") + what);
  }

  // Reads in the byte order set by the header: 2C 01 is 300 in little-endian and 11265 in
  // big-endian.
  std::uint32_t Unsigned(int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint32_t byte = bytes_[pos_ + i];
      value |= little_ ? byte << (8 * i) : byte << (8 * (size - 1 - i));
    }
    pos_ += size;
    return value;
  }

  bool AtUniversalExit() const {
    const std::string_view rest(reinterpret_cast<const char*>(bytes_.data()) + pos_, bytes_.size() - pos_);
    return rest.starts_with(kUniversalExit);
  }

  // Must run first, since its first byte decides how later multi-byte numbers are read. It leaves
  // pos_ just past the newline.
  void ReadHeader() {
    if (bytes_.empty()) throw ReadError(0, "empty stream");
    switch (bytes_[0]) {
      case ')':
        little_ = true;
        break;
      case '(':
        little_ = false;
        break;
      case '`':
        throw ReadError(0, "the ASCII binding is not read");
      default:
        throw ReadError(0, "not a stream header: " + Hex(bytes_[0]));
    }
    const std::string_view all(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    const std::size_t end = all.find('\n');
    if (end == std::string_view::npos || end > kLongestHeader) throw ReadError(0, "stream header without its line end");
    std::string_view line = all.substr(1, end - 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    constexpr std::string_view kLanguage = " HP-PCL XL;";
    if (!line.starts_with(kLanguage)) throw ReadError(1, "stream header without \" HP-PCL XL;\"");
    line.remove_prefix(kLanguage.size());
    // In "2;0;Comment" the second semicolon is at 3, giving version "2;0" and the comment after
    // it. With no semicolon at all, npos + 1 wraps to 0, the search fails again and the whole text
    // is refused as a version.
    const std::size_t classEnd = line.find(';', line.find(';') + 1);
    const std::string_view version = line.substr(0, classEnd);
    if (version != "1;1" && version != "2;0" && version != "2;1")
      throw ReadError(1 + kLanguage.size(), "protocol class " + std::string(version) + " is not read");
    std::string comment(classEnd == std::string_view::npos ? std::string_view() : line.substr(classEnd + 1));
    // Bytes above 0x7E become '?' whether char is signed or not: as negative values they fall
    // under the first test.
    for (char& c : comment)
      if (c < 0x20 || c > 0x7E) c = '?';
    listing_.lines.push_back(std::string("HP-PCL XL ") + version[0] + '.' + version[2] +
                             (little_ ? " little-endian" : " big-endian") + (comment.empty() ? "" : " " + comment));
    pos_ = end + 1;
  }

  // Fills `integer` for the unsigned kinds 0 to 2 only. Signed and real values leave it empty, so
  // they cannot serve as lengths or image sizes.
  std::string Scalar(std::uint8_t kind, std::optional<std::uint32_t>* integer) {
    char text[32];
    switch (kind) {
      case 0: {
        const std::uint32_t v = Unsigned(1);
        if (integer) *integer = v;
        return std::to_string(v);
      }
      case 1: {
        const std::uint32_t v = Unsigned(2);
        if (integer) *integer = v;
        return std::to_string(v);
      }
      case 2: {
        const std::uint32_t v = Unsigned(4);
        if (integer) *integer = v;
        return std::to_string(v);
      }
      case 3:
        return std::to_string(static_cast<std::int16_t>(Unsigned(2)));
      case 4:
        return std::to_string(static_cast<std::int32_t>(Unsigned(4)));
      default:
        std::snprintf(text, sizeof text, "%g", static_cast<double>(std::bit_cast<float>(Unsigned(4))));
        return text;
    }
  }

  static int ScalarSize(std::uint8_t kind) { return kind == 0 ? 1 : (kind == 1 || kind == 3) ? 2 : 4; }

  // The high half of the tag gives the shape (C scalar or array, D pair, E box of four) and the
  // low half the element kind. Read has already checked the tag with TypeBit, so kind is 0 to 5,
  // or 8 to 13 for arrays.
  void ReadValueElement() {
    const std::size_t start = pos_;
    // A second value may not replace one that no attribute has named yet.
    if (value_) throw ReadError(value_->offset, "value without an attribute");
    if (data_) throw ReadError(start, "value in place of the data block of " + listing_.lines[data_->line]);
    const std::uint8_t tag = bytes_[pos_++];
    const std::uint8_t kind = tag & 0x0F;
    Value value{.text = {}, .type = xl::TypeBit(tag), .offset = start, .count = {}};
    if (tag >> 4 == 0xC && kind < 8) {
      Need(ScalarSize(kind), start, "value");
      value.text = Scalar(kind, &value.count);
    } else if (tag >> 4 == 0xC) {
      value.text = Array(kind - 8, start);
    } else {
      const int items = tag >> 4 == 0xD ? 2 : 4;
      Need(items * ScalarSize(kind), start, "value");
      value.text = "(";
      for (int i = 0; i < items; ++i) value.text += (i ? "," : "") + Scalar(kind, nullptr);
      value.text += ")";
    }
    value_ = std::move(value);
  }

  // The length is itself a tagged value, of one or two bytes. After the tag C8, the bytes C0 03 41
  // 42 43 give "ABC" in quotes; with 00 in place of 41 the text is [0 66 67].
  std::string Array(std::uint8_t kind, std::size_t start) {
    Need(1, start, "array");
    const std::uint8_t lengthTag = bytes_[pos_++];
    if (lengthTag != 0xC0 && lengthTag != 0xC1) throw ReadError(start, "array length of type " + Hex(lengthTag));
    Need(lengthTag == 0xC0 ? 1 : 2, start, "array");
    const std::uint32_t count = Unsigned(lengthTag == 0xC0 ? 1 : 2);
    Need(static_cast<std::size_t>(count) * ScalarSize(kind), start, "array");
    if (kind == 0) {
      // An empty array counts as unprintable, so the code below does not index a byte that may lie
      // past the end; it is listed as []. A quote inside the text also forces the numeric form,
      // which keeps the quoted form unambiguous.
      bool printable = count > 0;
      for (std::uint32_t i = 0; i < count; ++i)
        printable = printable && bytes_[pos_ + i] >= 0x20 && bytes_[pos_ + i] < 0x7F && bytes_[pos_ + i] != '"';
      if (printable) {
        std::string text = "\"" + std::string(reinterpret_cast<const char*>(&bytes_[pos_]), count) + "\"";
        pos_ += count;
        return text;
      }
    }
    std::string text = "[";
    for (std::uint32_t i = 0; i < count; ++i) text += (i ? " " : "") + Scalar(kind, nullptr);
    return text + "]";
  }

  void ReadAttribute() {
    const std::size_t start = pos_;
    const bool wide = bytes_[pos_++] == 0xF9;
    Need(wide ? 2 : 1, start, "attribute");
    const std::uint32_t id = Unsigned(wide ? 2 : 1);
    // The range test precedes the narrowing cast: without it, id 258 would be taken for attribute
    // 2.
    const xl::Attribute* attribute = id < 256 ? xl::FindAttribute(static_cast<std::uint8_t>(id)) : nullptr;
    if (!attribute) throw ReadError(start, "unknown attribute " + std::to_string(id));
    if (!value_) throw ReadError(start, std::string(attribute->name) + " without a value");
    // Both sides are masks; the value has a single bit set, so one common bit means that the type
    // is accepted.
    if ((attribute->types & value_->type) == 0)
      throw ReadError(value_->offset,
                      std::string(attribute->name) + " does not take a value of type " + Hex(bytes_[value_->offset]));
    attributes_.push_back({attribute->name, value_->text, value_->count});
    value_.reset();
  }

  void ReadOperator() {
    const std::size_t start = pos_;
    const std::uint8_t tag = bytes_[pos_];
    const xl::Operator* op = xl::FindOperator(tag);
    if (!op) throw ReadError(start, "unknown operator " + Hex(tag));
    if (value_) throw ReadError(value_->offset, "value without an attribute");
    if (data_)
      throw ReadError(start, std::string(op->name) + " in place of the data block of " + listing_.lines[data_->line]);
    ++pos_;
    std::string line = op->name;
    std::optional<std::uint32_t> expected;
    bool pointsAsData = false;
    // Builds the listing line and picks up two facts for the data block: whether points were
    // announced, and which length was declared.
    for (const auto& a : attributes_) {
      pointsAsData = pointsAsData || a.name == "NumberOfPoints";
      line += " " + a.name + "=" + a.text;
      if (a.name == "BlockByteLength" || a.name == "CharDataSize" || a.name == "FontHeaderLength" ||
          a.name == "StreamDataLength")
        expected = a.count;
    }
    // Image looks up attributes_, so it has to run before they are cleared.
    Image(tag, start);
    attributes_.clear();
    listing_.lines.push_back(std::move(line));
    // Relies on the line having just been pushed, since its index is the last one. BezierPath
    // without NumberOfPoints, for example, expects no data.
    if (op->data == xl::Data::kAlways || (op->data == xl::Data::kWithPoints && pointsAsData))
      data_ = PendingData{listing_.lines.size() - 1, start, expected};
  }

  void ReadData() {
    const std::size_t start = pos_;
    // FA carries a four-byte length, FB a single byte.
    const bool wide = bytes_[pos_++] == 0xFA;
    if (!data_ || value_ || !attributes_.empty())
      throw ReadError(start, "data block without an operator that reads it");
    Need(wide ? 4 : 1, start, "data block");
    const std::uint32_t length = Unsigned(wide ? 4 : 1);
    Need(length, start, "data block");
    // Compared only if the operator gave a length; otherwise the block's own length stands.
    if (data_->expected && *data_->expected != length)
      throw ReadError(start, "data block of " + std::to_string(length) + " bytes where " +
                                 std::to_string(*data_->expected) + " were declared");
    // Runs before pos_ moves past the block, as the span starts at pos_.
    if (image_ && imageBlock_) DecodeImageBlock(bytes_.subspan(pos_, length), start);
    pos_ += length;
    listing_.lines[data_->line] += " data=" + std::to_string(length);
    data_.reset();
  }

  // Empty both when the attribute is absent and when its value is not an unsigned integer scalar.
  std::optional<std::uint32_t> Attribute(std::string_view name) const {
    for (const auto& a : attributes_)
      if (a.name == name) return a.count;
    return std::nullopt;
  }

  // The image operators: a one-bit image's geometry, then each block's rows.
  void Image(std::uint8_t tag, std::size_t at) {
    constexpr std::uint8_t kBeginImage = 0xB0, kReadImage = 0xB1, kEndImage = 0xB2;
    constexpr std::uint32_t kOneBit = 0, kDefaultPadding = 4;
    if (tag == kBeginImage) {
      image_.reset();
      const auto width = Attribute("SourceWidth");
      const auto height = Attribute("SourceHeight");
      // An empty optional compares unequal to a number, so a missing ColorDepth also skips the
      // image. With image_ empty, its blocks are listed but not decoded.
      if (Attribute("ColorDepth") != kOneBit || !width || !height) return;
      image_ = Raster{(*width + 7) / 8, {}};
      imageHeight_ = *height;
    } else if (tag == kReadImage && image_) {
      imageBlock_.reset();
      const auto mode = Attribute("CompressMode").value_or(0);
      if (mode > 1) {  // other encodings are listed, not decoded
        image_.reset();
        return;
      }
      const std::uint32_t start = Attribute("StartLine").value_or(0);
      const std::uint32_t height = Attribute("BlockHeight").value_or(0);
      const std::uint32_t padding = Attribute("PadBytesMultiple").value_or(kDefaultPadding);
      // Blocks must arrive in order without gaps: StartLine has to equal the number of rows
      // decoded so far. Zero padding is refused because the next step divides by it.
      if (start != image_->rows.size() || start + height > imageHeight_ || padding == 0)
        throw ReadError(at, "image block out of place");
      // Rounds the row up to the padding: 20 pixels take 3 bytes, which become 4 with a multiple
      // of 4 and stay 3 with a multiple of 1.
      const std::size_t rowBytes = (image_->widthBytes + padding - 1) / padding * padding;
      imageBlock_ = ImageBlock{static_cast<int>(mode), height, rowBytes};
    } else if (tag == kEndImage && image_) {
      if (image_->rows.size() != imageHeight_) throw ReadError(at, "image ends short of its rows");
      listing_.images.push_back(std::move(*image_));
      image_.reset();
    }
  }

  // Unpacks one block and appends its rows to image_. It needs both image_ and imageBlock_ set,
  // which ReadData checks.
  void DecodeImageBlock(std::span<const std::uint8_t> data, std::size_t at) {
    const std::size_t expected = imageBlock_->height * imageBlock_->rowBytes;
    // Tested before decoding, and the sum runs over the images of the whole stream, so many small
    // blocks count together.
    if (expected > kMostImageBytes - imageBytes_) throw ReadError(at, "images larger than the reader holds");
    imageBytes_ += expected;
    std::vector<std::uint8_t> block;
    const auto error = imageBlock_->mode == 0 ? raster::DecodeRow(0, data, expected, block)
                                              : raster::FillPackBits(data, expected, block);
    if (error) throw ReadError(at, "image block: " + *error);
    // Uncompressed data may be shorter than the limit without an error from DecodeRow, so the
    // exact size is checked here.
    if (block.size() != expected) throw ReadError(at, "image block short of its rows");
    for (std::size_t row = 0; row < imageBlock_->height; ++row) {
      const auto first = block.begin() + static_cast<std::ptrdiff_t>(row * imageBlock_->rowBytes);
      // Copies the image bytes of the row and drops its padding.
      image_->rows.emplace_back(first, first + static_cast<std::ptrdiff_t>(image_->widthBytes));
    }
    imageBlock_.reset();
  }

  struct ImageBlock {
    int mode;
    std::size_t height;
    std::size_t rowBytes;
  };

  struct NamedValue {
    std::string name;
    std::string text;
    std::optional<std::uint32_t> count;
  };

  std::span<const std::uint8_t> bytes_;
  bool stopAtExit_;
  bool little_ = true;
  std::size_t pos_ = 0;
  std::optional<Value> value_;
  // Named values in stream order, waiting for the next operator, which lists and clears them.
  std::vector<NamedValue> attributes_;
  std::optional<PendingData> data_;
  XlListing listing_;
  std::optional<Raster> image_;
  std::uint32_t imageHeight_ = 0;
  // Set by ReadImage and cleared once its data block is decoded.
  std::optional<ImageBlock> imageBlock_;
  std::size_t imageBytes_ = 0;
};

}  // namespace

XlListing ReadXlStream(std::span<const std::uint8_t> bytes, bool stopAtExit) {
  return XlReader(bytes, stopAtExit).Read();
}

}  // namespace pclread
