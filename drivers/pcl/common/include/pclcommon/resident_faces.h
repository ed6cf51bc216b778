#pragma once

// The printer's resident faces by name: kodo5e's table (row k - 1 is the font whose metrics
// resource is k, with its PCL typeface number) and kodoxl's (the PCL XL font name and row of each
// face, in the order of its list of face names).
#include <cstdint>
#include <string_view>

namespace pcl {

inline constexpr int kXlResidentFaceCount = 80;

struct ResidentFace {
  char faceName[50];
  uint32_t typeface;
};
static_assert(sizeof(ResidentFace) == 56);

struct XlResidentFace {
  char xlName[80];  // 16 characters, trailing blanks included
  uint32_t row;     // the metrics resource
};
static_assert(sizeof(XlResidentFace) == 84);

extern const ResidentFace kResidentFaces[78];
extern const XlResidentFace kXlResidentFaces[kXlResidentFaceCount];
// The face names kXlResidentFaces pairs with, alphabetical, with "CourierPS" and "SymbolPS".
extern const char* const kXlResidentFaceNames[kXlResidentFaceCount];

// The row (1 to 78) of a face of kodo5e's table, 0 when the name is none of them.
int32_t FindResidentFace(std::string_view faceName);
// kodoxl's entry of a face name, null when the name is none of them.
const XlResidentFace* FindXlResidentFace(std::string_view faceName);

}  // namespace pcl
