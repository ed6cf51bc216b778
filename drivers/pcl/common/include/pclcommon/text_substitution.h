#pragma once

// What both drivers' text output decides alike before a run is printed: whether the running
// Windows is older than 6.0 (the Japanese faces are mapped to the printer's own only there), a
// run's text in code page 932, and the resident font a TrueType run may be printed in instead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pclcommon/pdev.h"

namespace pcl {

// Whether the running Windows is older than version 6.0 (major × 10 + minor below 60).
bool WindowsBefore6();

// `count` characters of `text` in code page 932; empty when one of them has no form there.
std::string ToCp932(const WCHAR* text, std::size_t count);

// A font's face name without a leading "@" (at most 80 characters) in code page 932; empty when
// it has no form there.
std::string Cp932FaceName(const IFIMETRICS* metrics);

// The resident face row (0 to 77) named `faceName` whose font has every one of the `count`
// characters of `text` between its first and last character and whose character set is ANSI (0),
// symbol (2) or OEM (255); -1 for none, or without text or the font's metrics.
int32_t SubstituteResidentRow(const PclPdev& pdev, std::string_view faceName, const WCHAR* text, std::size_t count);

}  // namespace pcl
