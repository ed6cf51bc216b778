// kodo5e's soft font headers and characters, built from the font's own tables with every read
// kept inside the font image.
#include "kodo5e/soft_font_headers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kodo5e {

namespace {

// Stores the high byte first, as the printer expects. Negative values keep their two's complement
// form: -2 becomes FF FE.
void Put16(BYTE (&field)[2], int32_t value) {
  field[0] = BYTE(uint32_t(value) >> 8);
  field[1] = BYTE(value);
}

void Append16(std::vector<BYTE>& out, uint32_t value) {
  out.push_back(BYTE(value >> 8));
  out.push_back(BYTE(value));
}

void AppendText(std::vector<BYTE>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

uint16_t Read16(const BYTE* p) { return uint16_t(p[0] << 8 | p[1]); }

// Only the listed hundreds have a weight; 400, 500 and values in between, such as 650, count as 0.
int8_t StrokeWeight(uint16_t weightClass) {
  switch (weightClass) {
    case 100:
      return -5;
    case 200:
      return -4;
    case 300:
      return -3;
    case 600:
      return 2;
    case 700:
      return 3;
    case 800:
      return 4;
    case 900:
      return 6;
    default:
      return 0;
  }
}

int32_t WidthOfClass(uint16_t widthClass) {
  switch (widthClass) {
    case 1:
      return 3;
    case 2:
      return 2;
    case 3:
    case 4:
      return 1;
    case 6:
    case 7:
      return 6;
    case 8:
    case 9:
      return 7;
    default:
      return 0;
  }
}

// One character block: ESC "*c<code>E", ESC "(s<n>W" and the bytes.
void AppendCharacter(std::vector<BYTE>& out, uint16_t code, const std::vector<BYTE>& body) {
  // The length covers the body alone, so the body must be complete before this is called.
  AppendText(out, "\x1B*c" + std::to_string(code) + "E\x1B(s" + std::to_string(body.size()) + "W");
  out.insert(out.end(), body.begin(), body.end());
}

bool AppendOutlineCharacter(std::vector<BYTE>& out, const pcl::TrueTypeImage& image, uint32_t directory,
                            uint32_t glyphId, uint16_t code, int depth) {
  const std::optional<pcl::TrueTypeTable> glyph = pcl::LocateGlyphData(image, directory, glyphId);
  // The body is ten bytes longer than the glyph data: four of preamble, two each for size and
  // glyph id, one zero and the checksum. The limit keeps that total within 16 bits.
  if (!glyph || glyph->length > 0xFFFF - 10) return false;
  const BYTE* data = image.At(glyph->offset, glyph->length);
  // A glyph without an outline, such as a space, has length zero and is still sent; missing data
  // is an error only when bytes were promised.
  if (data == nullptr && glyph->length != 0) return false;
  std::vector<BYTE> body = {15, 0, 2, 15};
  // Counts the glyph data plus the size and glyph id fields.
  const uint32_t size = glyph->length + 4;
  Append16(body, size);
  Append16(body, glyphId);
  if (glyph->length != 0) body.insert(body.end(), data, data + glyph->length);
  // The checksum starts at the size field and skips the four bytes before it. The final byte
  // brings the sum to a multiple of 256: a sum of 300 leaves 44, so 212 is stored.
  uint32_t sum = (size >> 8) + (size & 0xFF) + (glyphId >> 8 & 0xFF) + (glyphId & 0xFF);
  for (uint32_t i = 0; i < glyph->length; ++i) sum += data[i];
  body.push_back(0);
  body.push_back(BYTE(256 - sum % 256));
  AppendCharacter(out, code, body);
  // A composite's components go under 65535; a nesting deeper than fonts use is not followed.
  if (glyph->length >= 2 && int16_t(Read16(data)) < 0 && depth < 8)
    for (const uint16_t component : pcl::CompositeGlyphComponents(data, glyph->length))
      AppendOutlineCharacter(out, image, directory, component, 0xFFFF, depth + 1);
  // Components are appended after their parent, and the result of each is ignored, so one that
  // cannot be located does not reject the composite.
  return true;
}

}  // namespace

// The length rounded up to a whole number: (3, 4) gives 5 and (1, 1) gives 2. The floating-point
// root is only a first guess; the two loops move it to the smallest n whose square reaches the
// sum.
int64_t VectorLength(int64_t x, int64_t y) {
  if (y == 0) return x < 0 ? -x : x;
  if (x == 0) return y < 0 ? -y : y;
  const auto square = uint64_t(x * x) + uint64_t(y * y);
  auto n = int64_t(std::sqrt(double(square)));
  while (n > 0 && uint64_t(n - 1) * uint64_t(n - 1) >= square) --n;
  while (uint64_t(n) * uint64_t(n) < square) ++n;
  return n;
}

SoftFontHeight SoftFontHeightOf(double points) {
  // Written as a negation so that NaN is refused together with zero and negative sizes.
  if (!(points > 0)) return {};
  auto whole = uint32_t(points);
  const double fraction = points - whole;
  // Rounds to the nearest quarter point, kept as whole points and hundredths: 10.4 becomes 10 and
  // 50, and 10.9 carries over to 11 and 0.
  if (fraction >= 0.875) return {whole + 1, 0};
  if (fraction >= 0.625) return {whole, 75};
  if (fraction >= 0.375) return {whole, 50};
  if (fraction >= 0.125) return {whole, 25};
  return {whole, 0};
}

Format20Header MakeBitmapFontHeader(const BitmapFontValues& v) {
  // Starting from zeros matters, since fields not set below, and the rest of the name, are sent as
  // zero.
  Format20Header h{};
  Put16(h.descriptorSize, 68);
  h.format = 20;
  h.fontType = 2;
  Put16(h.baseline, v.baseline);
  Put16(h.cellWidth, v.cellWidth);
  Put16(h.cellHeight, v.cellHeight);
  h.spacing = v.fixedPitch ? 0 : 1;
  Put16(h.symbolSet, 341);
  Put16(h.pitch, v.pitch);
  Put16(h.height, v.height);
  Put16(h.xHeight, v.xHeight);
  h.styleLsb = 1;
  h.underlinePosition = 0xFF;
  h.underlineThickness = 3;
  Put16(h.textHeight, v.textHeight);
  Put16(h.textWidth, v.textWidth);
  // Eleven characters without a terminator; a longer name needs a new count.
  std::memcpy(h.fontName, "Cache 16534", 11);
  Put16(h.xResolution, v.resolution);
  Put16(h.yResolution, v.resolution);
  return h;
}

std::optional<HheaExtent> ReadHheaExtent(const pcl::TrueTypeImage& image, uint32_t directory) {
  const std::optional<pcl::TrueTypeTable> hhea = pcl::FindTrueTypeTable(image, directory, pcl::TrueTypeTag("hhea"));
  // The three fields read here end at byte 16.
  if (!hhea || hhea->length < 16) return std::nullopt;
  const BYTE* p = image.At(hhea->offset, 16);
  if (p == nullptr) return std::nullopt;
  // The advance width is unsigned, the two side bearings signed. Negative bearings widen the cell:
  // 2000 with bearings of -100 and -50 gives 2150.
  return HheaExtent{int32_t(Read16(p + 10)) - int16_t(Read16(p + 12)) - int16_t(Read16(p + 14))};
}

std::optional<std::vector<BYTE>> BuildOutlineFontDownload(const pcl::TrueTypeImage& image, uint32_t directory,
                                                          const OutlineFontValues& v) {
  const std::optional<pcl::KeptTables> kept = pcl::BuildKeptTables(image, directory, pcl::PaddingRule::capAlways);
  if (!kept) return std::nullopt;

  BYTE panose[10] = {};
  int32_t style = 0;
  const std::optional<pcl::TrueTypeTable> os2 = pcl::FindTrueTypeTable(image, directory, pcl::TrueTypeTag("OS/2"));
  // Bytes 32 to 41 hold the ten PANOSE values. A font without a long enough OS/2 table is still
  // built, with PANOSE and style left at zero.
  if (os2 && os2->length >= 42) {
    if (const BYTE* p = image.At(os2->offset, 42)) {
      std::memcpy(panose, p + 32, 10);
      // Outlined takes precedence over negative when both are set.
      const int32_t structure = v.outlined ? 1 : v.negative ? 16 : 31;
      // Packs posture, width and structure into one number. An italic outlined font of width class
      // 3 gives 1 + 4 + 32 = 37. Structure 31 alone gives 992, which the header splits into a high
      // byte of 3 and a low byte of 224.
      style = (v.italic ? 1 : 0) + 4 * WidthOfClass(Read16(p + 6)) + 32 * structure;
    }
  }
  Format16Header h{};
  Put16(h.descriptorSize, 72);
  h.format = 16;
  h.fontType = 3;
  h.styleMsb = BYTE(style >> 8);
  const std::optional<HheaExtent> hhea = ReadHheaExtent(image, directory);
  Put16(h.cellWidth, hhea ? hhea->cellWidth : 0);
  Put16(h.cellHeight, 2723);
  h.spacing = 1;
  Put16(h.symbolSet, 629);
  Put16(h.pitch, v.averageWidth);
  Put16(h.xHeight, v.xHeight);
  h.widthType = 0xE1;
  h.styleLsb = BYTE(style);
  h.strokeWeight = BYTE(StrokeWeight(v.weightClass));
  h.typefaceLsb = 100;
  Put16(h.textHeight, v.unitsPerEm);
  Put16(h.textWidth, v.averageWidth);
  Put16(h.lastCode, 0xFFFF);
  // At most 15 bytes are taken; a shorter name is filled up by the zeroed header.
  std::memcpy(h.fontName, v.name.data(), std::min<std::size_t>(v.name.size(), 15));
  Put16(h.scaleFactor, v.unitsPerEm);
  h.scalingTechnology = 1;

  const std::optional<std::vector<BYTE>> font = pcl::BuildFormat16SoftFont(h, panose, image, *kept);
  if (!font) return std::nullopt;
  std::vector<BYTE> out;
  // The length prefix is the size of the finished font, so the font has to be built first.
  AppendText(out, "\x1B)s" + std::to_string(font->size()) + "W");
  out.insert(out.end(), font->begin(), font->end());
  return out;
}

std::vector<BYTE> BitmapCharacter(uint16_t code, const GLYPHBITS& bits, int32_t deltaX) {
  const LONG width = bits.sizlBitmap.cx, height = bits.sizlBitmap.cy;
  // Sizes must be positive and fit a signed 16-bit field. Otherwise the result is empty, and the
  // caller has nothing to send.
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return {};
  const std::size_t stride = (std::size_t(width) + 7) / 8;
  BitmapCharacterDescriptor d{};
  d.format = 4;
  d.descriptorSize = 14;
  d.characterClass = 1;
  Put16(d.leftOffset, bits.ptlOrigin.x);
  // The glyph origin counts y downwards and the descriptor upwards, so an origin of -20 is stored
  // as 20.
  Put16(d.topOffset, -bits.ptlOrigin.y);
  Put16(d.width, width);
  Put16(d.height, height);
  Put16(d.deltaX, deltaX);
  // The descriptor is sent as it lies in memory, so its fields must keep the printer's order and
  // byte order, which Put16 provides.
  std::vector<BYTE> body(reinterpret_cast<const BYTE*>(&d), reinterpret_cast<const BYTE*>(&d) + sizeof d);
  // GLYPHBITS packs each row to whole bytes, so a glyph ten pixels wide takes two bytes per row.
  body.insert(body.end(), bits.aj, bits.aj + stride * std::size_t(height));
  std::vector<BYTE> out;
  AppendCharacter(out, code, body);
  return out;
}

std::vector<BYTE> OutlineCharacters(const pcl::TrueTypeImage& image, uint32_t directory, uint32_t glyphId,
                                    uint16_t code) {
  std::vector<BYTE> out;
  // The glyph id is sent as 16 bits, so larger ones are refused. On failure an empty vector is
  // returned.
  if (glyphId > 0xFFFF || !AppendOutlineCharacter(out, image, directory, glyphId, code, 0)) return {};
  return out;
}

bool IsTransparentCode(uint32_t code) {
  static constexpr uint8_t kRanges[][2] = {{0, 0},   {3, 36},  {39, 39}, {41, 41}, {44, 44}, {48, 49},
                                           {53, 55}, {61, 68}, {70, 83}, {85, 89}, {93, 97}};
  // Both ends of a range belong to it: 39 is found, 38 and 40 are not.
  for (const auto& range : kRanges)
    if (code >= range[0] && code <= range[1]) return true;
  return false;
}

}  // namespace kodo5e
