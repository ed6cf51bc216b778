/*
 * Builds template files in memory, byte by byte with the low byte first, so that the tests can
 * compare them with what the library reads and writes. A test chains CptBytes calls in file order:
 * Header, Count, then for each object NewClass or ClassRef, the fields of its class, and
 * AppendCommon with a filled Common. The order of the calls and the class indexes are left to the
 * caller, and nothing here checks them. RecordingPrinter is separate: it keeps the last values
 * that a document passed to the printer defaults.
 */
#pragma once

// A writer of template files of the tests' own, field by field from the file format's tables,
// independent of the library's writer.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "leafwright/printer_defaults.h"

namespace leafwright::testing {

class CptBytes {
 public:
  std::vector<std::uint8_t> bytes;

  CptBytes& U8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  CptBytes& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  CptBytes& I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return U16(u & 0xFFFF).U16(u >> 16);
  }
  CptBytes& F32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return I32(static_cast<std::int32_t>(u));
  }
  CptBytes& Raw(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // Length prefix: one byte below 255, FF + u16 below 65534, else FF FFFF + u32.
  CptBytes& Text(const std::string& s) {
    if (s.size() < 255) {
      U8(static_cast<std::uint8_t>(s.size()));
    } else if (s.size() < 65534) {
      // Lengths 65534 and 65535 already take the long form, because in this place FFFE marks wide
      // text and FFFF announces the u32.
      U8(0xFF).U16(static_cast<std::uint16_t>(s.size()));
    } else {
      U8(0xFF).U16(0xFFFF).I32(static_cast<std::int32_t>(s.size()));
    }
    return Raw(s);
  }
  CptBytes& Header(std::int32_t marker = -2, std::int32_t paper = 0, std::int32_t orientation = 0) {
    // Marker 0 is left out altogether, so the header has 28 bytes with a marker and 24 without.
    if (marker != 0) I32(marker);
    return I32(-864).I32(-1166).I32(864).I32(1166).I32(paper).I32(orientation);
  }
  CptBytes& Count(std::uint32_t n) {
    // 0xFFFF itself must go long, since as a short count it is the escape for the u32.
    if (n < 0xFFFF) return U16(static_cast<std::uint16_t>(n));
    return U16(0xFFFF).I32(static_cast<std::int32_t>(n));
  }
  CptBytes& NewClass(const std::string& name) {
    // Tag FFFF, schema 0, then the name without a terminator. The class takes the next index and
    // its object the one after, so the first class is 1 and the first object 2.
    return U16(0xFFFF).U16(0).U16(static_cast<std::uint16_t>(name.size())).Raw(name);
  }
  CptBytes& ClassRef(std::uint32_t index) {
    // Index 0x7FFF cannot be short: with the class bit it would become FFFF, the tag of a new
    // class.
    if (index < 0x7FFF) return U16(static_cast<std::uint16_t>(0x8000 | index));
    return U16(0x7FFF).I32(static_cast<std::int32_t>(0x80000000u | index));
  }
};

// The application's printer defaults as the document last set them.
struct RecordingPrinter : PrinterDefaults {
  // Both stay 0 until Set is called, which shows a test that the printer was left alone.
  std::int16_t paperCode = 0;
  std::int16_t orientation = 0;
  void Set(std::int16_t code, std::int16_t newOrientation) override {
    paperCode = code;
    orientation = newOrientation;
  }
};

// The values of one common object block.
struct Common {
  std::int32_t pictureFlag = 0;
  std::int32_t rect[4] = {-100, 200, 300, -50};
  std::int32_t corner[4] = {1164, 966, 764, 1366};
  std::uint16_t penFlag = 1;
  std::uint32_t penStyle = 6, penColour = 0;
  std::int32_t penWidth = 1;
  std::uint16_t brushFlag = 1;
  std::uint32_t brushStyle = 0, brushColour = 0xFFFFFF;
  std::int32_t hatch = 0;
  std::int32_t textBox = 0, semitransparent = 0;
  std::string text;
  std::int32_t alignment = 1;
  std::int32_t fontHeight = -40;
  std::string face = "Gothic";
  std::uint32_t textColour = 0;
  std::int32_t editing = 0, kind = 0;
  std::vector<std::uint8_t> format2Blob;  // written only in format 2 for kinds 14 to 16
  std::int32_t vswap = 0, hswap = 0, selectionEdit = 0;
  std::string fill = "Auto", line = "Auto", fontColour = "Auto";
  std::int32_t objectType = 1;
  float weight = 1.0f;
  std::vector<std::uint8_t> picture;
  std::int32_t vmag = 1, hmag = 1;
};

// The text prefix starts 76 bytes into the block, and tests patch files by that offset, so a
// change to the fields before it must be carried over there. The format has to suit the header's
// marker.
inline void AppendCommon(CptBytes& b, const Common& c, int format = 3) {
  b.I32(c.pictureFlag);
  for (auto v : c.rect) b.I32(v);
  for (auto v : c.corner) b.I32(v);
  b.U16(c.penFlag).I32(static_cast<std::int32_t>(c.penStyle)).I32(c.penWidth).I32(c.penWidth);
  b.I32(static_cast<std::int32_t>(c.penColour));
  b.U16(c.brushFlag).I32(static_cast<std::int32_t>(c.brushStyle)).I32(static_cast<std::int32_t>(c.brushColour));
  b.I32(c.hatch);
  b.I32(c.textBox).I32(c.semitransparent).Text(c.text).I32(c.alignment);
  // Font: five i32, eight bytes, a 32-byte face.
  b.I32(c.fontHeight).I32(0).I32(0).I32(0).I32(400);
  for (int i = 0; i < 8; ++i) b.U8(i == 3 ? 128 : 0);
  std::string face = c.face;
  // Cuts or pads to exactly 32 bytes; a face of 32 characters therefore has no terminator.
  face.resize(32, '\0');
  b.Raw(face);
  b.I32(static_cast<std::int32_t>(c.textColour)).I32(c.editing).I32(c.kind);
  if (format == 2 && c.kind >= 14 && c.kind <= 16) {
    b.I32(static_cast<std::int32_t>(c.format2Blob.size()));
    b.bytes.insert(b.bytes.end(), c.format2Blob.begin(), c.format2Blob.end());
  }
  b.I32(c.vswap).I32(c.hswap).I32(c.selectionEdit);
  b.Text(c.fill).Text(c.line).Text(c.fontColour);
  b.I32(c.objectType).F32(c.weight);
  if (c.pictureFlag) {
    b.I32(static_cast<std::int32_t>(c.picture.size()));
    b.bytes.insert(b.bytes.end(), c.picture.begin(), c.picture.end());
  }
  if (format == 3) b.I32(c.vmag).I32(c.hmag);
}

}  // namespace leafwright::testing
