#pragma once

// The class 2.0 vocabulary: operator tags, attribute ids and the value types each attribute takes.
#include <cstdint>

namespace pclread::xl {

// One bit per data type tag: scalars 0xC0-0xC5, arrays 0xC8-0xCD, pairs 0xD0-0xD5, boxes 0xE0-0xE5.
using TypeMask = std::uint32_t;

// The bit of a value tag; 0 for a byte that is not a value tag.
TypeMask TypeBit(std::uint8_t tag);

// Whether an operator is followed by one embedded data block: always, or (the path operators) when
// its points are given as data, with NumberOfPoints.
enum class Data { kNone, kAlways, kWithPoints };

struct Operator {
  const char* name;
  Data data;
};

struct Attribute {
  const char* name;
  TypeMask types;
};

// Null for a tag or id class 2.0 does not define.
const Operator* FindOperator(std::uint8_t tag);
const Attribute* FindAttribute(std::uint8_t id);

}  // namespace pclread::xl
